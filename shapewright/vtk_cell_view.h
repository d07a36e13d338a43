#pragma once

#include "shapewright/cell_scene.h"

#include <QPointer>
#include <QVTKOpenGLNativeWidget.h>

#include <vtkSmartPointer.h>

#include <vector>

#include <vtkActor.h>
#include <vtkAxesActor.h>
#include <vtkCamera.h>
#include <vtkDataSetMapper.h>
#include <vtkDistanceWidget.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkLookupTable.h>
#include <vtkRenderer.h>

#include "shapewright/ruler.h"

class CompartmentWidget;

// The 3-D view of the compartment: one surface per cell, the regions or the
// nucleus of the cell in edit mode, axes as long as the grid and the ruler.
// Every redraw rebuilds the whole scene from the model and the panel state.
class VtkCellView : public QVTKOpenGLNativeWidget {
  Q_OBJECT

 public:
  explicit VtkCellView(QWidget* parent = nullptr);
  ~VtkCellView() override;

  // Read access for tests.
  const tes::CellScene& scene() const { return cellScene; }
  const std::vector<vtkSmartPointer<vtkActor>>& getCellActors() const { return cellActors; }
  vtkActor* getRegionActor() const { return regionActor; }
  vtkActor* getNucleusActor() const { return nucleusActor; }
  vtkRenderer* getRenderer() const { return renderer; }
  vtkCamera* getCamera() const { return camera; }
  vtkAxesActor* getAxes() const { return axes; }
  vtkDistanceWidget* getDistanceWidget() const { return distanceWidget; }
  vtkLookupTable* getLookupTable() const { return lookupTable; }

 public slots:
  // Hides QWidget::update(): a redraw from the current state of the panel.
  void update();
  void setCompartment(CompartmentWidget* c);
  void updateCompartment();

 private:
  void setUpAxes();
  void setUpLayers();
  void setUpRuler();
  void setUpLights();
  void fitCamera(int width, int length, int height);
  tes::CellSceneState panelState() const;
  void addCellActors();

  tes::CellScene cellScene;
  QPointer<CompartmentWidget> compartmentWidget;
  std::vector<vtkSmartPointer<vtkActor>> cellActors;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> window;
  vtkSmartPointer<vtkDataSetMapper> regionMapper;
  vtkSmartPointer<vtkActor> regionActor;
  vtkSmartPointer<vtkDataSetMapper> nucleusMapper;
  vtkSmartPointer<vtkActor> nucleusActor;
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkAxesActor> axes;
  vtkSmartPointer<vtkCamera> camera;
  vtkSmartPointer<vtkDistanceWidget> distanceWidget;
  vtkSmartPointer<vtkDistanceCallback> distanceCallback;
  vtkSmartPointer<vtkToggleRulerCallback> toggleRulerCallback;
  vtkSmartPointer<vtkLookupTable> lookupTable;
  double cameraZ = -100.0;
};
