// The 3-D view on a real grid: a centred 100^3 grid with one round cell of
// about 10^4 membrane faces. Prints the seconds to build the draw objects
// of the cell (boxes of the compiled scheme, the shaded surface of the
// alternate scheme) and, when a display is there (run under xvfb-run), the
// milliseconds per rendered frame while the view turns.
// "view3d_bench N R" uses an N^3 grid and a cell of radius R cubes.

#include "common/c_numbers.h"
#include "tesSimulator/gui/view3d/cell_do_normals.h"
#include "tesSimulator/gui/view3d/cell_draw_object.h"
#include "tesSimulator/gui/view3d/display_widget.h"
#include "tesSimulator/gui/view3d/surface_points.h"

#include "tesSimulator/spatial/cubic_grid.h"
#include "tesSimulator/spatial/cubic_grid_region.h"
#include "tesSimulator/spatial/membrane.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Tessura::Cube;
using Tessura::CubicGrid;
using Tessura::CubicGridCell;

double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fastest of a few runs: the figure least disturbed by other work on the machine.
double fastestOf(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) best = std::min(best, secondsOf(work));
  return best;
}

CubicGridCell* roundCell(CubicGrid& grid, int radius) {
  std::vector<Cube*> cubes;
  const double middle = (grid.nx - 1) / 2.0;
  for (int z = 0; z < grid.nz; ++z)
    for (int y = 0; y < grid.ny; ++y)
      for (int x = 0; x < grid.nx; ++x) {
        const double dx = x - middle, dy = y - middle, dz = z - middle;
        if (dx * dx + dy * dy + dz * dz <= double(radius) * radius) cubes.push_back(grid.getCube(x, y, z));
      }
  const int volume = static_cast<int>(cubes.size());
  cubes.push_back(nullptr);
  return new CubicGridCell("Cell0", "CellType1", "Membrane1", &grid, cubes.data(), volume, 2);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 2 ? std::atoi(argv[1]) : 100;
  const int radius = argc > 2 ? std::atoi(argv[2]) : 23;
  const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
  if (!display) qputenv("QT_QPA_PLATFORM", "offscreen");
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);
  tes::useCNumbers();

  const double h = 1e-6;
  CubicGrid grid(h, n, n, n);
  CubicGridCell* cell = nullptr;
  const double gridSeconds = secondsOf([&] {
    grid.center();
    cell = roundCell(grid, radius);
  });
  const std::size_t faces = cell->membrane->elementList().size();
  std::printf("view3d_bench: grid %d^3, cell of radius %d: %zu cubes, %zu membrane faces (grid and cell built in %.2f s)\n",
              n, radius, cell->volumeElements.size(), faces, gridSeconds);

  const double scale = 1.0 / (10 * h);
  QList<Tessura::SurfacePoint*> points;
  const double boxSeconds = fastestOf(5, [&] {
    qDeleteAll(points);
    points = Tessura::makeCellSurfacePoints(cell, "", true, 4.0);
    Tessura::CellDrawObject boxes(points);
    boxes.scale = scale;
    boxes.draw();
  });
  Tessura::CellDONormals surface(cell, "", 1);
  surface.setScale(scale);
  const double surfaceSeconds = fastestOf(5, [&] {
    surface.buildSurface();
    surface.draw();
  });
  std::printf("  boxes of the cell (%lld surface elements): %.4f s per build\n",
              static_cast<long long>(points.size()), boxSeconds);
  std::printf("  shaded surface (%d vertices): %.4f s per build\n", surface.getVertexCount(), surfaceSeconds);

  if (!display) {
    std::printf("  no display: frames not rendered (run under xvfb-run for them)\n");
    qDeleteAll(points);
    return 0;
  }
  Tessura::DisplayWidget view;
  view.resize(800, 800);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view) || !view.isValid()) {
    std::printf("  no OpenGL context: frames not rendered\n");
    qDeleteAll(points);
    return 0;
  }
  Tessura::CellDrawObject boxes(points);
  boxes.scale = scale;
  auto frames = [&](const char* what) {
    const int count = 20;
    view.setYRotation(view.getYRotation() + 16);  // first frame: geometry goes to the GPU
    view.renderWindow()->WaitForCompletion();
    const double seconds = secondsOf([&] {
      for (int f = 0; f < count; ++f) {
        view.setYRotation(view.getYRotation() + 8 * 16);
        view.renderWindow()->WaitForCompletion();
      }
    });
    std::printf("  %s: %.1f ms per frame (800 x 800, mean of %d)\n", what, 1000.0 * seconds / count, count);
  };
  frames("empty view");
  view.addObject(&boxes, "cell0");
  view.showObject("cell0");
  frames("boxes, compiled scheme");
  view.immediateMode = true;
  view.addDrawObject(&surface, "cell0");
  view.showDrawObject("cell0");
  frames("shaded surface, alternate scheme");
  view.hideDrawObject("cell0");
  qDeleteAll(points);
  return 0;
}
