// Shapewright with many cells in a large box: a 90^3 box (the largest the
// size fields allow) filled with cells through the "New Cell" button, each of
// one protrusion of Size 2. Prints, at 25, 50, 100 and 150 cells, the seconds
// the panel takes for one more "New Cell" click with the scene of the 3-D view
// rebuilt at every redraw request, as the window does (without the OpenGL
// rendering itself), and the parts of it: the place of the new cell, the
// volumes of the cell panels and one scene build; then one "Center Cells"
// click with the 150 cells.
// "designer_bench N" uses an N^3 box.
#include "common/c_numbers.h"
#include "shapewright/cell_scene.h"
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

tes::CellSceneState stateOf(CompartmentWidget& panel) {
  tes::CellSceneState state;
  for (const CellWidget* cell : panel.cellWidgets) state.cellVisible.push_back(cell->isChecked());
  state.highlight = panel.getHighlight();
  state.regionEditCell = panel.getCellWithRegionEditMode();
  state.nucleusEditCell = panel.getCellWithNucleusEditMode();
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tes::useCNumbers();
  const int size = argc > 1 ? std::atoi(argv[1]) : 90;
  if (size < 1 || size > 90) {
    std::fprintf(stderr, "usage: designer_bench [N], N from 1 to 90\n");
    return 2;
  }

  CompartmentWidget panel;
  for (QSpinBox* box : panel.findChildren<QSpinBox*>()) box->setValue(size);
  tes::CellScene scene;
  int redraws = 0;
  QObject::connect(&panel, &CompartmentWidget::changed, [&] {
    scene.build(*panel.compartment, stateOf(panel));
    ++redraws;
  });

  std::printf("%d^3 box, cells of one protrusion of Size 2 added with New Cell\n", size);
  std::printf("%6s %10s %8s %12s %12s %12s\n", "cells", "click s", "redraws", "place s", "volumes s", "scene s");
  for (int cells = 1; cells <= 150; ++cells) {
    redraws = 0;
    const double click = secondsOf([&] { QTest::mouseClick(panel.newCellButton(), Qt::LeftButton); });
    const int clickRedraws = redraws;
    if (cells != 25 && cells != 50 && cells != 100 && cells != 150) continue;
    const double place = secondsOf([&] { panel.compartment->getEmptiestPoint(); });
    const double build = secondsOf([&] { scene.build(*panel.compartment, stateOf(panel)); });
    // The panels' volumes, without the redraw that requiresUpdate asks for.
    const double volumes = secondsOf([&] { panel.requiresUpdate(); }) - build;
    std::printf("%6d %10.3f %8d %12.3f %12.3f %12.3f\n", cells, click, clickRedraws, place, volumes, build);
    std::fflush(stdout);
  }
  const double center = secondsOf([&] { QTest::mouseClick(panel.centerCellsButton(), Qt::LeftButton); });
  std::printf("Center Cells with 150 cells: %.3f s\n", center);
  return 0;
}
