#pragma once

#include <QColor>

#include <cstdlib>

// Whether a drawn colour is the expected one, give or take the rounding of blending.
inline bool near(const QColor &actual, const QColor &expected)
{
    return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2 &&
           std::abs(actual.blue() - expected.blue()) <= 2 && std::abs(actual.alpha() - expected.alpha()) <= 2;
}
