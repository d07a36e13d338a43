#include "tesSimulator/gui/view3d/display_widget.h"

#include "common/complete_file_writer.h"
#include "common/diagnostics.h"

#include "tesSimulator/gui/view3d/point_cubes.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

#include <vtkCellPicker.h>
#include <vtkLight.h>
#include <vtkPNGWriter.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkUnsignedCharArray.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Tessura {

namespace {

constexpr double kEyeDistance = 15.0;
constexpr double kViewAngle = 15.0;
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 200.0;
constexpr double kTranslationStep = 0.1;
constexpr double kDepthStep = 0.5;
// One pixel of mouse travel turns the scene by half a degree.
constexpr int kAnglePerPixel = 8;
constexpr double kAmbientLight = 0.3;

}  // namespace

DisplayWidget::DisplayWidget(QWidget* parent)
    : QVTKOpenGLNativeWidget(parent),
      window(vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New()),
      renderer(vtkSmartPointer<vtkRenderer>::New()),
      camera(vtkSmartPointer<vtkCamera>::New()),
      sceneTransform(vtkSmartPointer<vtkTransform>::New()) {
  // No multisampling: a software renderer (Mesa under a remote or virtual
  // display) shades every sample, which made a cell of boxes several times
  // slower to turn; the view's faces and outlines need no smoothing.
  window->SetMultiSamples(0);
  setRenderWindow(window);
  // Mouse and keys are the view's own (see the event handlers): VTK's
  // interaction styles would move the camera, which stays fixed here.
  if (vtkRenderWindowInteractor* interactor = window->GetInteractor()) interactor->SetInteractorStyle(nullptr);

  camera->SetPosition(0.0, 0.0, kEyeDistance);
  camera->SetFocalPoint(0.0, 0.0, 0.0);
  camera->SetViewUp(0.0, 1.0, 0.0);
  camera->SetViewAngle(kViewAngle);
  camera->SetClippingRange(kNearPlane, kFarPlane);
  renderer->SetActiveCamera(camera);
  renderer->SetBackground(0.0, 0.0, 0.0);
  setUpLights();
  window->AddRenderer(renderer);

  setFocusPolicy(Qt::StrongFocus);
  updateGL();
}

DisplayWidget::~DisplayWidget() {
  // The actors go with the renderer; draw objects stay with their owners.
  renderer->RemoveAllViewProps();
  actorsInScene.clear();
}

QSize DisplayWidget::sizeHint() const { return {400, 400}; }

QSize DisplayWidget::minimumSizeHint() const { return {50, 50}; }

void DisplayWidget::setUpLights() {
  // Fixed relative to the camera: one light up, right and behind the eye,
  // diffuse 0.6 (the ambient part is set on each actor).
  renderer->AutomaticLightCreationOff();
  // Lit by the normals as given, whichever way a face is wound.
  renderer->TwoSidedLightingOff();
  renderer->RemoveAllLights();
  auto light = vtkSmartPointer<vtkLight>::New();
  light->SetLightTypeToCameraLight();
  // Camera-light space puts the eye at (0, 0, 1) and the origin one eye
  // distance ahead: the eye-space point (45, 45, 45) is (3, 3, 4) here.
  light->SetPosition(45.0 / kEyeDistance, 45.0 / kEyeDistance, 45.0 / kEyeDistance + 1.0);
  light->SetFocalPoint(0.0, 0.0, 0.0);
  light->SetPositional(false);
  light->SetIntensity(1.0);
  light->SetDiffuseColor(0.6, 0.6, 0.6);
  light->SetSpecularColor(0.6, 0.6, 0.6);
  light->SetAmbientColor(0.0, 0.0, 0.0);
  renderer->AddLight(light);
}

vtkSmartPointer<vtkActor> DisplayWidget::makeActor(vtkPolyData* geometry, const DrawObject* object) const {
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputData(geometry);
  mapper->ScalarVisibilityOn();
  mapper->SetScalarModeToUsePointData();
  mapper->SetColorModeToDirectScalars();
  auto actor = vtkSmartPointer<vtkActor>::New();
  actor->SetMapper(mapper);
  vtkProperty* property = actor->GetProperty();
  // The vertex colour is both ambient and diffuse colour; no highlights.
  // The global ambient light of 0.3 is the ambient weight: VTK's renderer
  // ambient does not reach the shaders.
  property->SetAmbient(kAmbientLight);
  property->SetDiffuse(1.0);
  property->SetSpecular(0.0);
  property->SetInterpolationToGouraud();
  actor->SetUserTransform(sceneTransform);
  if (object == nullptr) return actor;
  if (object->facesOutward()) property->BackfaceCullingOn();
  if (const std::optional<RgbColor> outline = object->outlineColor()) {
    property->EdgeVisibilityOn();
    property->SetEdgeColor(outline->red, outline->green, outline->blue);
  }
  return actor;
}

// --- compiled objects ---

int DisplayWidget::addObject(DrawObject* object, const QString& name) {
  if (compiledObjects.contains(name) || object == nullptr) return 0;
  return compiledObjects.add(name, makeActor(object->draw(), object));
}

int DisplayWidget::removeObject(const QString& name) { return compiledObjects.remove(name, nullptr) ? 1 : -1; }

int DisplayWidget::removeObjectsWithPrefix(const QString& prefix) {
  int removed = 0;
  for (const QString& name : compiledObjects.namesWithPrefix(prefix))
    if (removeObject(name) == 1) ++removed;
  return removed;
}

int DisplayWidget::showObject(const QString& name) {
  bool added = false;
  const int count = compiledObjects.show(name, &added);
  if (added) updateGL();
  return count;
}

int DisplayWidget::hideObject(const QString& name) { return compiledObjects.hide(name); }

// --- registered draw objects ---

int DisplayWidget::addDrawObject(DrawObject* object, const QString& name) {
  return registeredObjects.add(name, object);
}

int DisplayWidget::removeDrawObject(const QString& name) {
  DrawObject* object = nullptr;
  if (!registeredObjects.remove(name, &object)) return -1;
  registeredActors.erase(object);
  delete object;
  return 1;
}

int DisplayWidget::removeDrawObjectsWithPrefix(const QString& prefix) {
  int removed = 0;
  for (const QString& name : registeredObjects.namesWithPrefix(prefix))
    if (removeDrawObject(name) == 1) ++removed;
  return removed;
}

int DisplayWidget::showDrawObject(const QString& name) {
  bool added = false;
  const int count = registeredObjects.show(name, &added);
  if (added) updateGL();
  return count;
}

int DisplayWidget::hideDrawObject(const QString& name) { return registeredObjects.hide(name); }

// --- rotation ---

void DisplayWidget::setXRotation(int angle) {
  angle = normalizeAngle(angle);
  if (angle == xRot) return;
  xRot = angle;
  emit xRotationChanged(angle);
  updateGL();
}

void DisplayWidget::setYRotation(int angle) {
  angle = normalizeAngle(angle);
  if (angle == yRot) return;
  yRot = angle;
  emit yRotationChanged(angle);
  updateGL();
}

void DisplayWidget::setZRotation(int angle) {
  angle = normalizeAngle(angle);
  if (angle == zRot) return;
  zRot = angle;
  emit zRotationChanged(angle);
  updateGL();
}

void DisplayWidget::updateSceneTransform() {
  // Translation first, then the turns about x, y and z (each applied to the
  // scene before the previous one).
  sceneTransform->Identity();
  sceneTransform->PreMultiply();
  sceneTransform->Translate(xTrans, -yTrans, zTrans);
  sceneTransform->RotateX(xRot / 16.0);
  sceneTransform->RotateY(yRot / 16.0);
  sceneTransform->RotateZ(zRot / 16.0);
}

// --- repaint ---

vtkActor* DisplayWidget::registeredActor(DrawObject* object) {
  vtkSmartPointer<vtkPolyData> geometry = object->draw();
  RegisteredActor& entry = registeredActors[object];
  // An object that hands out the same geometry again keeps its actor.
  if (entry.actor == nullptr || entry.geometry != geometry.GetPointer()) {
    entry.geometry = geometry.GetPointer();
    entry.actor = makeActor(geometry, object);
  }
  return entry.actor;
}

void DisplayWidget::syncScene() {
  std::vector<vtkActor*> wanted;
  if (immediateMode) {
    for (DrawObject* object : registeredObjects.shownObjects())
      if (object != nullptr) wanted.push_back(registeredActor(object));
  } else {
    for (const vtkSmartPointer<vtkActor>& actor : compiledObjects.shownObjects()) wanted.push_back(actor);
  }
  // Only the changes reach the renderer: a prop taken out of it gives up its
  // graphics buffers, and putting it back would upload the geometry again.
  // Looked up in sets: a scene holds an actor per cell, thousands of them.
  const std::unordered_set<vtkActor*> wantedSet(wanted.begin(), wanted.end());
  std::unordered_set<vtkActor*> present;
  std::vector<vtkSmartPointer<vtkActor>> kept;
  for (const vtkSmartPointer<vtkActor>& actor : actorsInScene) {
    if (wantedSet.count(actor.GetPointer()) == 0) {
      renderer->RemoveActor(actor);
    } else {
      kept.push_back(actor);
      present.insert(actor.GetPointer());
    }
  }
  for (vtkActor* actor : wanted) {
    if (present.insert(actor).second) {
      renderer->AddActor(actor);
      kept.emplace_back(actor);
    }
  }
  actorsInScene = std::move(kept);
}

void DisplayWidget::prepareScene() {
  updateSceneTransform();
  syncScene();
  camera->SetClippingRange(kNearPlane, kFarPlane);
}

DisplayWidget::RepaintBatch::RepaintBatch(DisplayWidget* view) : view(view) {
  if (view != nullptr) ++view->openRepaintBatches;
}

DisplayWidget::RepaintBatch::~RepaintBatch() {
  if (view == nullptr || --view->openRepaintBatches > 0 || !view->repaintHeld) return;
  view->repaintHeld = false;
  view->updateGL();
}

void DisplayWidget::updateGL() {
  if (openRepaintBatches > 0) {
    repaintHeld = true;
    return;
  }
  ++repaints;
  if (!isValid()) return;
  prepareScene();
  window->Render();
  update();
}

void DisplayWidget::paintGL() {
  // Objects shown before the widget had a context (the cells drawn at
  // set-up, before the window is shown) reach the renderer here: no
  // repaint of theirs could put them there.
  prepareScene();
  QVTKOpenGLNativeWidget::paintGL();
}

// --- picking ---

void DisplayWidget::pickDrawObjects(const QVector<DrawObject*>& objects, int x, int y) {
  std::vector<vtkSmartPointer<vtkPolyData>> geometries;
  for (DrawObject* object : objects) geometries.push_back(object != nullptr ? object->draw() : nullptr);
  pickGeometries(geometries, x, y);
}

void DisplayWidget::pickPointObjects(const QVector<QList<SurfacePoint*>>& pointLists, int x, int y) {
  std::vector<vtkSmartPointer<vtkPolyData>> geometries;
  for (const QList<SurfacePoint*>& points : pointLists) geometries.push_back(PointCubes(points, cubeSize, 0).draw());
  pickGeometries(geometries, x, y);
}

void DisplayWidget::pickGeometries(const std::vector<vtkSmartPointer<vtkPolyData>>& geometries, int x, int y) {
  unsigned int names[1] = {0};
  int hits = 0;
  const int* size = window->GetSize();
  const int width = size[0];
  const int height = size[1];
  if (width > 0 && height > 0 && !geometries.empty()) {
    updateSceneTransform();
    // A renderer of its own with the view's camera: the pick is a ray cast
    // through the geometry and draws nothing.
    auto pickRenderer = vtkSmartPointer<vtkRenderer>::New();
    pickRenderer->SetActiveCamera(camera);
    pickRenderer->SetRenderWindow(window);
    std::vector<vtkSmartPointer<vtkActor>> actors;
    for (const vtkSmartPointer<vtkPolyData>& geometry : geometries) {
      actors.push_back(geometry != nullptr ? makeActor(geometry, nullptr) : nullptr);
      if (actors.back() != nullptr) pickRenderer->AddActor(actors.back());
    }
    // Exact rays (the picker's own tolerance would take in faces several
    // pixels away), one through each pixel of the 3 x 3 square around the
    // cursor.
    auto picker = vtkSmartPointer<vtkCellPicker>::New();
    picker->SetTolerance(0.0);
    picker->PickFromListOn();
    const double ratio = effectiveDevicePixelRatio();
    const double displayX = x * ratio;
    const double displayY = height - 1 - y * ratio;
    auto underSquare = [&](vtkActor* actor) {
      picker->InitializePickList();
      picker->AddPickList(actor);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (picker->Pick(displayX + dx, displayY + dy, 0.0, pickRenderer) != 0 && picker->GetActor() == actor)
            return true;
      return false;
    };
    // The first object in the list under the cursor wins, not the nearest.
    for (std::size_t i = 0; i < actors.size() && hits == 0; ++i) {
      if (actors[i] != nullptr && underSquare(actors[i])) {
        hits = 1;
        names[0] = static_cast<unsigned int>(i);
      }
    }
    pickRenderer->RemoveAllViewProps();
    pickRenderer->SetRenderWindow(nullptr);
  }
  emit obtainedHits(hits, names);
}

// --- display points ---

int DisplayWidget::addPointObject(const QList<SurfacePoint*>& points, const QString& name, int skip) {
  PointCubes cubes(points, cubeSize, skip);
  return addObject(&cubes, name);
}

void DisplayWidget::setCubeSize(double size) {
  if (size > 0.0 && size <= 1.0) cubeSize = size;
}

// --- scale bar ---

QSize DisplayWidget::viewportSize() const {
  const double ratio = effectiveDevicePixelRatio();
  return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

float DisplayWidget::projectedLength() const {
  const QSize viewport = viewportSize();
  const ScaleBarProjection projection(zTrans, viewport.width(), viewport.height());
  return projection.projectedLength(scaleBarFrom[0], scaleBarFrom[1], scaleBarFrom[2], scaleBarTo[0], scaleBarTo[1],
                                    scaleBarTo[2]);
}

void DisplayWidget::drawScaleBar(float length) {
  if (scaleBar != nullptr) renderer->RemoveActor2D(scaleBar);
  scaleBar = makeScaleBarActor(length);
  renderer->AddActor2D(scaleBar);
}

void DisplayWidget::setScaleBar(int x1, int y1, int z1, int x2, int y2, int z2) {
  scaleBarFrom[0] = x1;
  scaleBarFrom[1] = y1;
  scaleBarFrom[2] = z1;
  scaleBarTo[0] = x2;
  scaleBarTo[1] = y2;
  scaleBarTo[2] = z2;
  drawScaleBar(projectedLength());
  // Shown from the next repaint on.
  scaleBarShown = true;
}

// --- images ---

bool DisplayWidget::writeImage(const QString& fileName) {
  imageError.clear();
  // Opened first: a place that cannot take the file is named even when
  // nothing can be drawn. A file is put in place only when complete.
  tes::CompleteFileWriter file(fileName);
  if (!file.open()) {
    imageError = file.errorString();
    return false;
  }
  // A view never shown has no context to draw in: no frame is reported written that is not.
  if (!isValid()) {
    imageError = QStringLiteral("the 3-D view has not been shown yet, so nothing has been drawn");
    return false;
  }
  makeCurrent();
  // The image shows what the tables hold now, even before the first paint.
  prepareScene();
  window->Render();
  auto grab = vtkSmartPointer<vtkWindowToImageFilter>::New();
  grab->SetInput(window);
  grab->SetInputBufferTypeToRGB();
  grab->ReadFrontBufferOff();
  grab->Update();
  auto writer = vtkSmartPointer<vtkPNGWriter>::New();
  writer->SetInputConnection(grab->GetOutputPort());
  writer->WriteToMemoryOn();
  writer->Write();
  doneCurrent();
  vtkUnsignedCharArray* bytes = writer->GetResult();
  if (bytes == nullptr || bytes->GetNumberOfValues() == 0) {
    imageError = QStringLiteral("the drawn view could not be encoded as a PNG image");
    return false;
  }
  const QByteArray png(reinterpret_cast<const char*>(bytes->GetPointer(0)),
                       static_cast<int>(bytes->GetNumberOfValues()));
  if (file.write(png) && file.commit()) return true;
  imageError = file.errorString();
  return false;
}

bool DisplayWidget::saveFrame(QString name, int counter) { return writeImage(frameFileName(name, counter)); }

bool DisplayWidget::saveRenderedPixmap(QString name, int counter) {
  return writeImage(pixmapFileName(name, counter));
}

bool DisplayWidget::saveImageOfObjet(const QString& objectName, const QString& fileName, int counter) {
  const QStringList shown = immediateMode ? registeredObjects.shownNames() : compiledObjects.shownNames();
  const QString drawName = immediateMode ? objectName : QString();
  const QString listName = immediateMode ? QString() : objectName;
  for (const QString& name : shown) {
    hideObject(name);
    hideDrawObject(name);
  }
  const int r1 = showDrawObject(drawName);
  const int r2 = showObject(listName);
  if (r2 <= 0 && r1 <= 0) {
    tes::diag::warningLine(QStringLiteral("error in saveImageOfObjet: object (%1 | %2) not drawn").arg(listName, drawName));
  }
  const bool written = saveFrame(fileName, counter);
  hideObject(listName);
  hideDrawObject(drawName);
  // The scene is drawn again once, with every object back.
  const RepaintBatch oneRepaint(this);
  for (const QString& name : shown) {
    if (immediateMode) {
      showDrawObject(name);
    } else {
      showObject(name);
    }
  }
  return written;
}

// --- mouse and keys ---

bool DisplayWidget::hasOnlyShift(const QMouseEvent* event) { return event->modifiers() == Qt::ShiftModifier; }

bool DisplayWidget::hasShiftAndControl(const QMouseEvent* event) {
  return event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier);
}

void DisplayWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && hasShiftAndControl(event)) return;
  if (event->button() == Qt::LeftButton && hasOnlyShift(event)) {
    emit clickSignal(event->x(), event->y());
    return;
  }
  lastPos = event->pos();
}

void DisplayWidget::mouseMoveEvent(QMouseEvent* event) {
  if (hasOnlyShift(event) || hasShiftAndControl(event)) return;
  const int dx = event->x() - lastPos.x();
  const int dy = event->y() - lastPos.y();
  if (event->buttons() & Qt::LeftButton) {
    setXRotation(xRot + kAnglePerPixel * dy);
    setYRotation(yRot + kAnglePerPixel * dx);
  } else if (event->buttons() & Qt::RightButton) {
    setXRotation(xRot + kAnglePerPixel * dy);
    setZRotation(zRot + kAnglePerPixel * dx);
  }
  lastPos = event->pos();
}

void DisplayWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: xTrans -= kTranslationStep; break;
    case Qt::Key_Right: xTrans += kTranslationStep; break;
    case Qt::Key_Up: yTrans -= kTranslationStep; break;  // y enters negated: the scene moves up
    case Qt::Key_Down: yTrans += kTranslationStep; break;
    case Qt::Key_Z: zTrans += kDepthStep; break;  // nearer
    case Qt::Key_X: zTrans -= kDepthStep; break;  // farther
    default: return;
  }
  updateGL();
}

}  // namespace Tessura
