#pragma once
// The points of a chart: a fixed number of series sharing one ring of points,
// each point with a label. Once the ring is full, each new point pushes the
// oldest out. Points are numbered from 0, the oldest held.

#include <QString>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace plat::chart {

// What the drawing core reads: series of points numbered from 0.
class PointSource {
 public:
  virtual ~PointSource() = default;
  virtual int SeriesCount() const = 0;
  virtual int PointCount() const = 0;
  // A series' value at a point held; NaN is not drawn.
  virtual float Value(int series, int point) const = 0;
  virtual QString Label(int point) const = 0;
  // The smallest and largest value of a series over points [first, last),
  // NaN left out; false when there is no number among them.
  virtual bool MinMax(int series, int first, int last, float& lo, float& hi) const;
};

class SeriesRing final : public PointSource {
 public:
  SeriesRing(int series, int capacity);

  // Empties the ring and gives it new counts (each at least 1).
  void Reset(int series, int capacity);
  void Clear();

  int SeriesCount() const override { return series_; }
  int Capacity() const { return capacity_; }
  int PointCount() const override { return count_; }
  // How many points were ever appended; the oldest held is number
  // Appended() - PointCount() of them.
  std::int64_t Appended() const { return appended_; }

  // One value per series; missing values read 0, extra ones are ignored.
  void Append(std::span<const float> values, const QString& label);

  // 0 and an empty label outside the points held.
  float Value(int series, int point) const override;
  QString Label(int point) const override;
  bool MinMax(int series, int first, int last, float& lo, float& hi) const override;

 private:
  std::size_t Slot(int point) const { return static_cast<std::size_t>((head_ + point) % capacity_); }

  int series_ = 1;
  int capacity_ = 1;
  int head_ = 0;  // slot of point 0
  int count_ = 0;
  std::int64_t appended_ = 0;
  std::vector<float> values_;  // series-major: series * capacity_ + slot
  std::vector<QString> labels_;
};

}  // namespace plat::chart
