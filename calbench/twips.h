#pragma once
// The windows were laid out in twips; at 96 dots per inch 15 twips make a pixel.

#include <QRect>

namespace twips {

inline int Tw(int twips) { return (twips + 7) / 15; }

inline QRect Rect(int x, int y, int w, int h) { return QRect(Tw(x), Tw(y), Tw(w), Tw(h)); }

template <typename W>
W* Place(W* w, int x, int y, int width, int height) {
  w->setGeometry(Rect(x, y, width, height));
  return w;
}

}  // namespace twips
