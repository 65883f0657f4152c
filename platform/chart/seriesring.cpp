/*
 * Holds a fixed number of series over one ring of point slots, with one label per slot, and
 * answers reads by point number. Append fills slots in order until the ring is full, then
 * overwrites the oldest slot and advances head_, so point 0 is always at slot head_ and Slot maps
 * a point to (head_ + point) modulo the capacity. Values are stored series-major, so each series'
 * slots are contiguous and MinMax can scan a range as one or two plain runs.
 */
#include "platform/chart/seriesring.h"

#include <algorithm>
#include <cmath>

namespace plat::chart {

// The default scan goes through the virtual Value and clamps [first, last) to the points held. lo
// and hi are written only once a non-NaN value is seen, so when it returns false they keep
// whatever the caller passed.
bool PointSource::MinMax(int series, int first, int last, float& lo, float& hi) const {
  bool any = false;
  for (int p = std::max(first, 0); p < std::min(last, PointCount()); ++p) {
    const float v = Value(series, p);
    if (std::isnan(v)) continue;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  return any;
}

SeriesRing::SeriesRing(int series, int capacity) { Reset(series, capacity); }

void SeriesRing::Reset(int series, int capacity) {
  series_ = std::max(1, series);
  capacity_ = std::max(1, capacity);
  values_.assign(static_cast<std::size_t>(series_) * static_cast<std::size_t>(capacity_), 0.0f);
  labels_.assign(static_cast<std::size_t>(capacity_), QString());
  head_ = 0;
  count_ = 0;
  appended_ = 0;
}

void SeriesRing::Clear() { Reset(series_, capacity_); }

void SeriesRing::Append(std::span<const float> values, const QString& label) {
  std::size_t slot;
  if (count_ < capacity_) {
    // The ring is not yet full, and head_ has stayed 0 since Reset, so the new point's number is
    // count_ before the increment.
    slot = Slot(count_);
    ++count_;
  } else {
    // Full: the oldest point's slot takes the new one.
    slot = static_cast<std::size_t>(head_);
    // For example, with capacity 3 and slots 0 to 2 filled, the fourth Append writes slot 0 and
    // head_ becomes 1, so point 0 now lives in slot 1.
    head_ = (head_ + 1) % capacity_;
  }
  for (int s = 0; s < series_; ++s) {
    const auto i = static_cast<std::size_t>(s);
    values_[i * static_cast<std::size_t>(capacity_) + slot] = i < values.size() ? values[i] : 0.0f;
  }
  labels_[slot] = label;
  ++appended_;
}

float SeriesRing::Value(int series, int point) const {
  if (series < 0 || series >= series_ || point < 0 || point >= count_) return 0.0f;
  return values_[static_cast<std::size_t>(series) * static_cast<std::size_t>(capacity_) + Slot(point)];
}

QString SeriesRing::Label(int point) const {
  if (point < 0 || point >= count_) return {};
  return labels_[Slot(point)];
}

bool SeriesRing::MinMax(int series, int first, int last, float& lo, float& hi) const {
  first = std::max(first, 0);
  last = std::min(last, count_);
  if (series < 0 || series >= series_ || first >= last) return false;
  const float* base = values_.data() + static_cast<std::size_t>(series) * static_cast<std::size_t>(capacity_);
  bool any = false;
  auto scan = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const float v = base[i];
      if (std::isnan(v)) continue;
      if (!any) {
        lo = hi = v;
        any = true;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  };
  // The points are at most two runs of slots: up to the end of the ring and on from its start.
  const std::size_t a = Slot(first);
  const std::size_t n = static_cast<std::size_t>(last - first);
  const std::size_t cap = static_cast<std::size_t>(capacity_);
  // For example, with capacity 5, head_ 3, first 0 and last 4: a = 3 and n = 4, and 7 > 5, so
  // slots 3 to 4 are scanned and then slots 0 to 1.
  if (a + n <= cap) {
    scan(a, a + n);
  } else {
    scan(a, cap);
    scan(0, a + n - cap);
  }
  return any;
}

}  // namespace plat::chart
