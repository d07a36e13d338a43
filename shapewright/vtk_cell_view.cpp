/*
 * Draws the compartment's cells, regions and nucleus in a VTK window inside a Qt widget, with axes
 * and a ruler. The constructor builds the parts that last; setCompartment() then connects a panel
 * and hands over to updateCompartment(), which resizes the scene, fits the camera and calls
 * update(). Each update() reads the panel's state, rebuilds the scene's surfaces and makes new
 * cell actors, while the region and nucleus actors stay. A changed box size has to go through
 * updateCompartment(), because update() alone does not resize the scene.
 */
#include "shapewright/vtk_cell_view.h"

#include "shapewright/cell_color_table.h"
#include "shapewright/cell_widget.h"
#include "shapewright/compartment_widget.h"
#include "shapewright/interactor_style.h"

#include <vtkCaptionActor2D.h>
#include <vtkLightKit.h>
#include <vtkMath.h>
#include <vtkPointHandleRepresentation3D.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMultiSamples = 8;
// Axis length and camera aim before a compartment is connected; update() replaces both with the
// real box size.
constexpr double kNewGridLength = 20.0;

}  // namespace

VtkCellView::VtkCellView(QWidget* parent)
    : QVTKOpenGLNativeWidget(parent),
      window(vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New()),
      regionMapper(vtkSmartPointer<vtkDataSetMapper>::New()),
      regionActor(vtkSmartPointer<vtkActor>::New()),
      nucleusMapper(vtkSmartPointer<vtkDataSetMapper>::New()),
      nucleusActor(vtkSmartPointer<vtkActor>::New()),
      renderer(vtkSmartPointer<vtkRenderer>::New()),
      axes(vtkSmartPointer<vtkAxesActor>::New()),
      camera(vtkSmartPointer<vtkCamera>::New()),
      distanceWidget(vtkSmartPointer<vtkDistanceWidget>::New()),
      distanceCallback(vtkSmartPointer<vtkDistanceCallback>::New()),
      toggleRulerCallback(vtkSmartPointer<vtkToggleRulerCallback>::New()),
      lookupTable(vtkSmartPointer<vtkLookupTable>::New()) {
  // Comes first because this call gives the window its interactor, which the steps below fetch and
  // use.
  setRenderWindow(window);

  setUpAxes();
  lookupTable->SetRange(0, tes::kCellColors - 1);
  lookupTable->SetNumberOfTableValues(tes::kCellColors);
  // Build() fills the table with a default colour ramp, so the cell colours are written after it.
  lookupTable->Build();
  for (int i = 0; i < tes::kCellColors; ++i) {
    const tes::CellColor& c = tes::CellColorTable[static_cast<std::size_t>(i)];
    lookupTable->SetTableValue(i, c.r, c.g, c.b, c.a);
  }
  setUpLayers();

  vtkRenderWindowInteractor* interactor = window->GetInteractor();
  interactor->SetRenderWindow(window);
  // Rotate, zoom and pan with the mouse like a trackball.
  interactor->SetInteractorStyle(vtkSmartPointer<MyInteractorStyle>::New());
  setUpRuler();

  camera->SetClippingRange(0.2, 2000);
  // Looking from here towards the middle of the grid sets a slanted direction, which fitCamera()
  // later keeps while it changes the distance.
  camera->SetPosition(0, 0, cameraZ);
  camera->SetFocalPoint(kNewGridLength / 2, kNewGridLength / 2, kNewGridLength / 2);

  window->AddRenderer(renderer);
  renderer->SetBackground(0.99, 0.99, 0.99);
  renderer->RemoveAllLights();
  renderer->AddActor(axes);
  renderer->AddActor(regionActor);
  renderer->AddActor(nucleusActor);
  renderer->SetActiveCamera(camera);
  distanceWidget->SetCurrentRenderer(renderer);
  setUpLights();

  window->SetMultiSamples(kMultiSamples);
  interactor->Initialize();
  window->Render();
}

VtkCellView::~VtkCellView() {
  // The ruler lets go of the interactor before the widget takes it down.
  distanceWidget->RemoveAllObservers();
  distanceWidget->SetEnabled(0);
}

void VtkCellView::setUpAxes() {
  axes->SetShaftType(vtkAxesActor::LINE_SHAFT);
  axes->SetXAxisLabelText("x");
  axes->SetYAxisLabelText("y");
  axes->SetZAxisLabelText("z");
  axes->SetTotalLength(kNewGridLength, kNewGridLength, kNewGridLength);
  axes->SetNormalizedShaftLength(1, 1, 1);
  axes->SetConeRadius(0.08);
  auto captionText = vtkSmartPointer<vtkTextProperty>::New();
  captionText->SetColor(0, 0, 0);
  captionText->SetFontSize(16);
  vtkCaptionActor2D* captions[3] = {axes->GetXAxisCaptionActor2D(), axes->GetYAxisCaptionActor2D(),
                                    axes->GetZAxisCaptionActor2D()};
  for (int i = 0; i < 3; ++i) {
    captions[i]->GetTextActor()->SetTextScaleModeToNone();
    // The y and z captions get copies, so each caption has a text property of its own with the
    // same values.
    if (i == 0) {
      captions[i]->SetCaptionTextProperty(captionText);
    } else {
      auto copy = vtkSmartPointer<vtkTextProperty>::New();
      copy->ShallowCopy(captionText);
      captions[i]->SetCaptionTextProperty(copy);
    }
  }
}

void VtkCellView::setUpLayers() {
  regionActor->SetMapper(regionMapper);
  regionActor->GetProperty()->SetOpacity(0.5);
  // The input is set only once. Later redraws rely on the scene refilling this same object, and
  // the nucleus layer works likewise.
  regionMapper->SetInputData(cellScene.regionSurface());
  regionMapper->SetLookupTable(lookupTable);

  nucleusActor->SetMapper(nucleusMapper);
  nucleusActor->GetProperty()->EdgeVisibilityOn();
  nucleusActor->GetProperty()->SetEdgeColor(0, 0, 0);
  nucleusMapper->SetInputData(cellScene.nucleusSurface());
  nucleusMapper->SetLookupTable(lookupTable);
}

void VtkCellView::setUpRuler() {
  auto representation = vtkSmartPointer<MyDistanceRepresentation3D>::New();
  auto handle = vtkSmartPointer<vtkPointHandleRepresentation3D>::New();
  handle->GetProperty()->SetColor(0.5, 0, 0);
  handle->SetHandleSize(30);
  representation->SetHandleRepresentation(handle);
  representation->SetLabelFormat("");

  distanceWidget->SetInteractor(window->GetInteractor());
  distanceWidget->SetRepresentation(representation);
  distanceWidget->SetEnabled(0);
  // Pressing r switches the ruler on or off inside VTK, without going through the panel.
  distanceWidget->SetKeyPressActivationValue('r');

  // Still null when the constructor runs this; setCompartment() fills in both callbacks later.
  distanceCallback->compartmentWidget = compartmentWidget;
  distanceWidget->AddObserver(vtkCommand::InteractionEvent, distanceCallback, 0);
  toggleRulerCallback->compartmentWidget = compartmentWidget;
  // Watches every event so that switching the ruler on or off is noticed as well as dragging it.
  distanceWidget->AddObserver(vtkCommand::AnyEvent, toggleRulerCallback, 0);
}

void VtkCellView::setUpLights() {
  auto lights = vtkSmartPointer<vtkLightKit>::New();
  lights->SetKeyLightWarmth(0.6);
  lights->SetKeyLightIntensity(0.75);
  lights->SetKeyLightAngle(50, 10);
  lights->SetHeadLightWarmth(0.5);
  lights->SetKeyToHeadRatio(3.0);
  lights->SetFillLightWarmth(0.4);
  lights->SetFillLightAngle(-75, -10);
  lights->SetKeyToFillRatio(3.0);
  lights->SetBackLightWarmth(0.5);
  lights->SetBackLightAngle(0, 110);
  lights->SetKeyToBackRatio(3.5);
  lights->AddLightsToRenderer(renderer);
}

// Needs a connected panel, which update() checks before calling. Visibility is listed in the order
// of the cell panels.
tes::CellSceneState VtkCellView::panelState() const {
  tes::CellSceneState state;
  for (const CellWidget* panel : compartmentWidget->cellWidgets) state.cellVisible.push_back(panel->isChecked());
  state.highlight = compartmentWidget->getHighlight();
  state.regionEditCell = compartmentWidget->getCellWithRegionEditMode();
  state.nucleusEditCell = compartmentWidget->getCellWithNucleusEditMode();
  return state;
}

void VtkCellView::update() {
  // The renderer holds its own references, so clearing the list alone would leave the old cells on
  // screen.
  for (const vtkSmartPointer<vtkActor>& actor : cellActors) renderer->RemoveActor(actor);
  cellActors.clear();

  // Without a compartment the ruler keeps its present state; otherwise the panel decides.
  bool rulerOn = distanceWidget->GetEnabled() != 0;
  if (!compartmentWidget.isNull() && compartmentWidget->compartment != nullptr) {
    rulerOn = compartmentWidget->getRulerState();
    const tes::Compartment& compartment = *compartmentWidget->compartment;
    const int w = compartment.getWidth();
    const int l = compartment.getLength();
    const int h = compartment.getHeight();
    axes->SetTotalLength(w, l, h);
    // Whole-number halves, so 20 x 10 x 5 aims at (10, 5, 2). This must equal the centre in
    // fitCamera(), or the view would turn at the next redraw.
    camera->SetFocalPoint(w / 2, l / 2, h / 2);
    cellScene.build(compartment, panelState());
    addCellActors();
  } else {
    cellScene.clear();
  }
  regionMapper->Update();
  nucleusMapper->Update();

  distanceWidget->SetEnabled(rulerOn ? 1 : 0);
  window->Render();
}

void VtkCellView::addCellActors() {
  const int nucleusCell = cellScene.nucleusEditCell();
  const auto& surfaces = cellScene.cellSurfaces();
  for (std::size_t m = 0; m < surfaces.size(); ++m) {
    auto actor = vtkSmartPointer<vtkActor>::New();
    auto mapper = vtkSmartPointer<vtkDataSetMapper>::New();
    mapper->SetInputData(surfaces[m]);
    mapper->SetLookupTable(lookupTable);
    actor->SetMapper(mapper);
    vtkProperty* property = actor->GetProperty();
    // The surface's index serves as the cell number here. If no index matches, all cells are drawn
    // opaque with edges.
    if (static_cast<int>(m) == nucleusCell) {
      // The nucleus shows through its cell.
      property->SetOpacity(0.4);
      property->EdgeVisibilityOff();
    } else {
      property->EdgeVisibilityOn();
      property->SetEdgeColor(0, 0, 0);
    }
    property->SetSpecularColor(1, 1, 1);
    property->SetSpecularPower(20);
    property->SetSpecular(0.4);
    property->SetDiffuse(0.7);
    renderer->AddActor(actor);
    cellActors.push_back(actor);
  }
}

void VtkCellView::setCompartment(CompartmentWidget* c) {
  compartmentWidget = c;
  // Both callbacks keep their own pointer and must be switched before the redraw below, which can
  // enable or disable the ruler and so trigger them.
  distanceCallback->compartmentWidget = c;
  toggleRulerCallback->compartmentWidget = c;
  updateCompartment();
}

void VtkCellView::updateCompartment() {
  if (!compartmentWidget.isNull() && compartmentWidget->compartment != nullptr) {
    const tes::Compartment& compartment = *compartmentWidget->compartment;
    // The scene takes its new size before update() builds into it.
    cellScene.resize(compartment.getWidth(), compartment.getLength(), compartment.getHeight());
    fitCamera(compartment.getWidth(), compartment.getLength(), compartment.getHeight());
  }
  update();
}

void VtkCellView::fitCamera(int width, int length, int height) {
  // Voxel (x, y, z) is the unit cube around the point (x, y, z). The camera
  // keeps its direction and the aim every redraw gives it (the grid centre
  // in whole voxels) and moves back until a sphere around that point holding
  // the whole box fits the narrower of the two view angles, so the box is in
  // sight however small, large or long the grid is.
  double bounds[6] = {-0.5, width - 0.5, -0.5, length - 0.5, -0.5, height - 0.5};
  const double centre[3] = {double(width / 2), double(length / 2), double(height / 2)};
  double farthest = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    // The rounded centre can lie off the middle, so the longer side counts. Width 20 spans -0.5 to
    // 19.5 around 10, giving 10.5 rather than 9.5. For 20 x 10 x 5 the reaches are 10.5, 5.5 and
    // 2.5, and the radius about 12.1.
    const double reach = std::max(centre[axis] - bounds[2 * axis], bounds[2 * axis + 1] - centre[axis]);
    farthest += reach * reach;
  }
  const double radius = std::sqrt(farthest);
  const int* size = renderer->GetSize();
  // A widget without a size yet counts as square, which avoids dividing by zero.
  const double aspect = size[0] > 0 && size[1] > 0 ? double(size[0]) / size[1] : 1.0;
  const double halfVertical = vtkMath::RadiansFromDegrees(camera->GetViewAngle()) / 2;
  const double halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
  // Sine, not tangent, because the edge of the view touches the sphere from the side. With a half
  // angle of 15 degrees, radius 12.1 needs a distance of about 46.8.
  const double distance = radius / std::sin(std::min(halfVertical, halfHorizontal));
  double direction[3];
  // Read before the focal point moves, since moving it would change the direction.
  camera->GetDirectionOfProjection(direction);
  camera->SetFocalPoint(centre[0], centre[1], centre[2]);
  camera->SetPosition(centre[0] - distance * direction[0], centre[1] - distance * direction[1],
                      centre[2] - distance * direction[2]);
  // Refits the near and far planes to the box, so a distant camera does not cut it off.
  renderer->ResetCameraClippingRange(bounds);
}
