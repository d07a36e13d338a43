#pragma once
// The 3-D view of Runwright: a scene of named draw objects seen by a fixed
// camera (eye at (0, 0, 15) looking at the origin, 15 degree view angle)
// under fixed lights, turned and moved by the user; picking of the object
// under the cursor and PNG images of the view.
//
// Objects are held in two ways, switched by immediateMode:
// - compiled (false, the default): when added, the object's geometry is
//   taken once and kept; the object itself is not, so rotating and moving
//   the view never reads the simulation again;
// - registered (true): the object is kept and its geometry is asked for at
//   every repaint.
// Each kind has its own table of objects and of objects shown.
//
// Every repaint is skipped while the widget has no valid OpenGL context
// (not yet shown, or no display): the tables still change as asked, and
// every paint of the widget and every image draw the objects shown then.

#include "tesSimulator/gui/view3d/draw_object.h"
#include "tesSimulator/gui/view3d/named_objects.h"
#include "tesSimulator/gui/view3d/scale_bar.h"
#include "tesSimulator/gui/view3d/surface_point.h"

#include <QPoint>
#include <QVTKOpenGLNativeWidget.h>
#include <QVector>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <map>
#include <vector>

namespace Tessura {

class DisplayWidget : public QVTKOpenGLNativeWidget {
  Q_OBJECT

 public:
  explicit DisplayWidget(QWidget* parent = nullptr);
  // Registered objects stay with whoever made them.
  ~DisplayWidget() override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // While one is open, the repaints asked for are made once, when the last
  // one closes: a display update that shows an object per cell draws the
  // scene once, not once per cell.
  class RepaintBatch {
   public:
    explicit RepaintBatch(DisplayWidget* view);
    ~RepaintBatch();
    RepaintBatch(const RepaintBatch&) = delete;
    RepaintBatch& operator=(const RepaintBatch&) = delete;

   private:
    DisplayWidget* view;
  };

  // --- compiled objects ---
  // 0 when the name is taken (the old object stays and `object` is not
  // read); otherwise the geometry is taken now and the new count returned.
  // Not shown until showObject.
  int addObject(DrawObject* object, const QString& name);
  // -1 for an unknown name, else 1; no repaint.
  int removeObject(const QString& name);
  // Removes every compiled object whose name begins with the prefix
  // (case-sensitive; "" removes all) and returns how many.
  int removeObjectsWithPrefix(const QString& prefix);
  // -1 for an unknown name, else the shown count; repaints only when the
  // object was not shown yet.
  int showObject(const QString& name);
  // -1 when not shown, else the count left; no repaint.
  int hideObject(const QString& name);
  int shownObjectCount() const { return compiledObjects.shownCount(); }
  int objectCount() const { return compiledObjects.count(); }

  // --- registered draw objects (same return codes) ---
  int addDrawObject(DrawObject* object, const QString& name);
  // Deletes the object.
  int removeDrawObject(const QString& name);
  int removeDrawObjectsWithPrefix(const QString& prefix);
  int showDrawObject(const QString& name);
  int hideDrawObject(const QString& name);
  int shownDrawObjectCount() const { return registeredObjects.shownCount(); }
  int drawObjectCount() const { return registeredObjects.count(); }

  // The objects as the view would draw them around widget position (x, y),
  // each named by its index: emits obtainedHits with 1 and the index of the
  // first object in the vector found under the cursor, or 0.
  void pickDrawObjects(const QVector<DrawObject*>& objects, int x, int y);

  // --- display points drawn as grid cubes of edge cubeSize ---
  // Compiled like addObject; with skip not 0 the object is empty.
  int addPointObject(const QList<SurfacePoint*>& points, const QString& name, int skip);
  // As pickDrawObjects, each list drawn as grid cubes and named by its index.
  void pickPointObjects(const QVector<QList<SurfacePoint*>>& pointLists, int x, int y);
  // Accepted only when 0 < size <= 1.
  void setCubeSize(double size);
  double getCubeSize() const { return cubeSize; }

  // --- scale bar ---
  // Measures the segment between the two scene points (projectedLength)
  // and shows a bar ten times that long at the lower left corner, over the
  // scene, from now on (a previous bar is replaced).
  void setScaleBar(int x1, int y1, int z1, int x2, int y2, int z2);
  // The on-screen length of the scale bar's segment in the view's viewport,
  // seen by the measuring camera (see ScaleBarProjection).
  float projectedLength() const;
  // Replaces the bar by one for the given projected length.
  void drawScaleBar(float length);
  bool isScaleBarShown() const { return scaleBarShown; }
  vtkActor2D* getScaleBar() const { return scaleBar; }

  // --- images ---
  // The view as a PNG under frameFileName(name, counter); false, with the
  // system's reason in imageWriteError(), when the file cannot be written.
  // Without a context nothing is drawn and nothing written: false, and
  // imageWriteError() says so.
  bool saveFrame(QString name, int counter);
  // The same under pixmapFileName(name, counter).
  bool saveRenderedPixmap(QString name, int counter);
  // Why the last image could not be written; empty after one that was.
  const QString& imageWriteError() const { return imageError; }
  // An image in which only the named object is drawn; the shown objects
  // are shown again afterwards. A name the view does not hold gives a
  // diagnostics line and the image is written all the same. False as for
  // saveFrame.
  bool saveImageOfObjet(const QString& objectName, const QString& fileName, int counter);

  // Repaints the view (skipped without a valid context).
  void updateGL();

  // For tests and the windows that own the view.
  int getXRotation() const { return xRot; }
  int getYRotation() const { return yRot; }
  int getZRotation() const { return zRot; }
  double getXTranslation() const { return xTrans; }
  double getYTranslation() const { return yTrans; }
  double getZTranslation() const { return zTrans; }
  QPoint getLastPosition() const { return lastPos; }
  // Repaints asked for so far, skipped ones included; those asked for in a
  // batch count once.
  int repaintRequests() const { return repaints; }
  vtkRenderer* getRenderer() const { return renderer; }
  vtkCamera* getCamera() const { return camera; }

  // Repaint draws the registered objects instead of the compiled ones.
  bool immediateMode = false;

 public slots:
  // Normalise the angle; when it differs from the stored one, store it,
  // emit the change and repaint.
  void setXRotation(int angle);
  void setYRotation(int angle);
  void setZRotation(int angle);

 signals:
  void xRotationChanged(int angle);
  void yRotationChanged(int angle);
  void zRotationChanged(int angle);
  // Declared for the windows that connect to them; the view never emits them.
  void clickSelectSignal(int xClick, int yClick, int xSize, int ySize, int xRot, int yRot, int zRot, double left,
                         double right, double bottom, double top);
  void clickSelectSignal(double, double, double);
  // A left click with Shift alone: the widget position.
  void clickSignal(int, int);
  // From the pick: the hit count and the picked names (valid only during
  // the emission).
  void obtainedHits(int, unsigned int*);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintGL() override;

 private:
  struct RegisteredActor {
    vtkPolyData* geometry = nullptr;
    vtkSmartPointer<vtkActor> actor;
  };

  // object null: plain faces (for picking), no outline, nothing culled.
  vtkSmartPointer<vtkActor> makeActor(vtkPolyData* geometry, const DrawObject* object) const;
  void setUpLights();
  void updateSceneTransform();
  // The transform, the shown objects and the clipping range, ready to render.
  void prepareScene();
  // The actors of the shown objects of the current kind, in the renderer.
  void syncScene();
  vtkActor* registeredActor(DrawObject* object);
  bool writeImage(const QString& fileName);
  // Emits obtainedHits for the first geometry under widget position (x, y).
  void pickGeometries(const std::vector<vtkSmartPointer<vtkPolyData>>& geometries, int x, int y);
  static bool hasOnlyShift(const QMouseEvent* event);
  static bool hasShiftAndControl(const QMouseEvent* event);

  // The viewport in device pixels.
  QSize viewportSize() const;

  double cubeSize = 0.1;
  int scaleBarFrom[3] = {0, 0, 0};
  int scaleBarTo[3] = {0, 0, 0};
  bool scaleBarShown = false;
  // In the renderer while shown: 2-D props are drawn after the scene.
  vtkSmartPointer<vtkActor2D> scaleBar;
  double xTrans = 0.0, yTrans = 0.0, zTrans = 0.0;
  QPoint lastPos{0, 0};
  int xRot = 0, yRot = 0, zRot = 0;
  int repaints = 0;
  QString imageError;
  int openRepaintBatches = 0;
  bool repaintHeld = false;
  NamedObjects<vtkSmartPointer<vtkActor>> compiledObjects;
  NamedObjects<DrawObject*> registeredObjects;
  std::map<DrawObject*, RegisteredActor> registeredActors;
  // The actors in the renderer now.
  std::vector<vtkSmartPointer<vtkActor>> actorsInScene;

  vtkSmartPointer<vtkGenericOpenGLRenderWindow> window;
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkCamera> camera;
  // Translation and rotation of the scene, shared by every actor.
  vtkSmartPointer<vtkTransform> sceneTransform;
};

}  // namespace Tessura
