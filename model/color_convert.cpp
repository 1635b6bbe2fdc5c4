#include "model/color_convert.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int> rep_v{0};

int clampto(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// a / b rounded to the nearest whole number, halves to the even neighbour;
// a >= 0, b > 0.
int roundhalfeven(int a, int b)
{
    const int q = a / b;
    const int s = a % b;
    if (2 * s > b)
        return q + 1;
    if (2 * s == b)
        return q + (q % 2);
    return q;
}

}  // namespace

void cmyktorgb(int c, int m, int y, int k, int* rgb)
{
    c = clampto(c, 0, 100);
    m = clampto(m, 0, 100);
    y = clampto(y, 0, 100);
    k = clampto(k, 0, 100);
    const int kk = 255 - k * 255 / 100;
    rgb[0] = (255 - c * 255 / 100) * kk / 255;
    rgb[1] = (255 - m * 255 / 100) * kk / 255;
    rgb[2] = (255 - y * 255 / 100) * kk / 255;
}

TColor cmyktocolor(int c, int m, int y, int k)
{
    int rgb[3];
    cmyktorgb(c, m, y, k, rgb);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

void rgbtocmyk(int r, int g, int b, int* cmyk)
{
    const int d = 255 - clampto(r, 0, 255);
    const int e = 255 - clampto(g, 0, 255);
    const int h = 255 - clampto(b, 0, 255);
    const int f = std::min({d, e, h});
    if (f == 0) {
        cmyk[0] = roundhalfeven(d * 100, 255);
        cmyk[1] = roundhalfeven(e * 100, 255);
        cmyk[2] = roundhalfeven(h * 100, 255);
        cmyk[3] = 0;
        return;
    }
    const int u = roundhalfeven(f * repval(), 100);
    cmyk[0] = roundhalfeven((d - u) * 100, 255);
    cmyk[1] = roundhalfeven((e - u) * 100, 255);
    cmyk[2] = roundhalfeven((h - u) * 100, 255);
    cmyk[3] = roundhalfeven(u * 100, 255);
}

void setrepval(int p) { rep_v.store(clampto(p, 0, 100)); }

int repval() { return rep_v.load(); }
