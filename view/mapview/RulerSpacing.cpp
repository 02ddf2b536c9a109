// The ruler step and the grid spacing, from the zoom and the measurement
// unit.
#include <cmath>
#include <cstddef>
#include <string>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/MeasureUnits.h"
#include "platform/base/CrtCompat.h"
#include "view/mapview/CPlexarView.h"

namespace {

// One zoom band of a unit class: zooms below bound (up to it when
// inclusive) give units display units per major step.
struct ZoomBand {
  double bound;
  bool inclusive;
  double units;
};

// Each class ends with the band that takes every larger zoom.
constexpr ZoomBand kShortUnits[] = {{0.02, false, 1000},  {0.05, true, 500},  {0.07, true, 200}, {0.15, true, 100},
                                    {0.37, true, 50},     {0.76, true, 20},   {1.53, false, 10}, {3.8, false, 5},
                                    {7.62, false, 2},     {HUGE_VAL, true, 1}};
constexpr ZoomBand kCentimetres[] = {{0.02, false, 100}, {0.03, true, 50},  {0.06, true, 20},  {0.15, true, 10},
                                     {0.37, true, 5},    {0.76, true, 2},   {4, false, 1},     {8, false, 0.5},
                                     {16, false, 0.25},  {HUGE_VAL, true, 0.125}};
constexpr ZoomBand kInches[] = {{0.015, false, 50},  {0.03, true, 25},     {0.06, true, 10},    {0.15, true, 5},
                                {0.29, true, 2.5},   {0.76, true, 1},      {1.45, false, 0.5},  {2.8, false, 0.25},
                                {6, false, 0.125},   {15, false, 0.0625},  {HUGE_VAL, true, 0.03125}};
constexpr ZoomBand kFeetToMetres[] = {{0.02, false, 2},    {0.1, false, 1},    {0.14, true, 0.2},
                                      {0.55, true, 0.1},   {2.25, false, 0.04}, {8, false, 0.02},
                                      {16, false, 0.01},   {HUGE_VAL, true, 0.005}};
constexpr ZoomBand kLongUnits[] = {{0.02, false, 0.001},   {0.05, false, 0.0005},  {0.15, true, 0.0002},
                                   {0.27, true, 0.0001},   {0.75, true, 0.00005},  {2.25, false, 0.00002},
                                   {8, false, 0.00001},    {16, false, 0.000005},  {HUGE_VAL, true, 0.0000025}};

template <std::size_t N>
double UnitsInBand(const ZoomBand (&bands)[N], double zoom) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (bands[i].inclusive ? zoom <= bands[i].bound : zoom < bands[i].bound) return bands[i].units;
  }
  return bands[N - 1].units;
}

// Yards, fractional feet and inches and miles are read in eighths; every
// other unit in tenths.
bool IsEighthBased(int unit) {
  return unit == UnitYards || unit == UnitFeetFractionalInches || unit == UnitInchesFractional || unit == UnitMiles;
}

// The automatic grid spacing of one axis from its ruler step in pixels;
// negative marks a tenth or a fifth of the step.
double AutomaticSpacing(double step, bool eighths, int density) {
  double g = step;
  if (eighths) {
    while (g > 25.0) g /= 2.0;
  } else if (g > 25.0) {
    g /= 2.0;
    if (g > 25.0) {
      g = step / 10.0;
      if (g < 15.0) g *= 2.0;
      g = -g;
    }
  }
  if (density == 0) {
    g /= 2.0;
  } else if (density == 2) {
    if (g < 0.0) {
      g *= -5.0;
      if (g > 35.0) g /= 2.0;
    } else {
      g *= 2.0;
    }
  }
  return g;
}

}  // namespace

double CPlexarView::RulerStep() {
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  const double scale = drawing != nullptr ? drawing->GetScale() : 1.0;
  const std::string text = CrtFormat("%.15f", scale);
  const std::size_t p = text.find_first_of("123456789");
  if (p == std::string::npos) return 0.0;
  double digit = 10.0;
  switch (text[p]) {
    case '1':
      digit = 1.0;
      break;
    case '2':
      digit = 2.0;
      break;
    case '3':
    case '4':
    case '5':
      digit = 5.0;
      break;
    default:
      break;
  }
  std::size_t q = text.find('.');
  if (q == std::string::npos) q = text.size();
  const double power = p < q ? static_cast<double>(q - p - 1) : -static_cast<double>(p - q);
  return digit * std::pow(10.0, power);
}

double CPlexarView::RulerUnitsPerStep(double unitLength, double zoom) {
  if (unitLength <= 10.0) return UnitsInBand(kShortUnits, zoom);
  if (unitLength <= 100.0) return UnitsInBand(kCentimetres, zoom);
  if (unitLength <= 255.0) return UnitsInBand(kInches, zoom);
  if (unitLength >= 3050.0 && unitLength < 100000.0) return UnitsInBand(kFeetToMetres, zoom);
  if (unitLength >= 1500000.0) return UnitsInBand(kLongUnits, zoom);
  // No unit of the table is this long; one unit per step.
  return 1.0;
}

void CPlexarView::UpdateGridSpacing() {
  if (m_pPageContext == nullptr) return;
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing == nullptr) return;
  // An unknown unit reads as the first one, as the rulers label it.
  const int unit = IsMeasureUnit(drawing->GetMeasureUnit()) ? drawing->GetMeasureUnit() : UnitYards;
  const bool eighths = IsEighthBased(unit);
  const double length = MeasureUnits[unit].factor;
  const double zoom = m_pPageContext->GetZoom();
  const double scale = drawing->GetScale();

  double px = length * m_pPageContext->GetResolutionX();
  double py = length * m_pPageContext->GetResolutionY();
  const double k = RulerUnitsPerStep(length, zoom) * zoom;
  const double steps = RulerStep() / scale;
  px = px * k * steps;
  py = py * k * steps;
  // A zoom that EffectiveZoom adjusted puts the steps on whole multiples of
  // the unit's subdivision.
  if (zoom != 1.0 && zoom != m_dZoom) {
    const double grain = eighths ? 8.0 : 10.0;
    px = std::floor(px / grain + 0.5) * grain;
    py = std::floor(py / grain + 0.5) * grain;
  }

  if (m_gridSwitches[2] != 0) {
    m_gridSpacing[0] = AutomaticSpacing(px, eighths, m_gridSwitches[0]);
    m_gridSpacing[1] = AutomaticSpacing(py, eighths, m_gridSwitches[1]);
  } else {
    // Lines closer than a pixel are drawn a pixel apart.
    const double gx = m_pPageContext->GetResolutionX() * m_rulerValues[0] * zoom / scale;
    const double gy = m_pPageContext->GetResolutionY() * m_rulerValues[1] * zoom / scale;
    m_gridSpacing[0] = gx < 1.0 ? 1.0 : gx;
    m_gridSpacing[1] = gy < 1.0 ? 1.0 : gy;
  }
  m_gridSpacing[2] = px;
  m_gridSpacing[3] = py;
}
