#pragma once

#include <QPointer>

#include <vtkCommand.h>
#include <vtkDistanceRepresentation3D.h>

class CompartmentWidget;

// The ruler of the 3-D view: a black line between two dark red handles, with
// no distance label.
class MyDistanceRepresentation3D : public vtkDistanceRepresentation3D {
 public:
  static MyDistanceRepresentation3D* New();
  vtkTypeMacro(MyDistanceRepresentation3D, vtkDistanceRepresentation3D);

 protected:
  MyDistanceRepresentation3D();
  ~MyDistanceRepresentation3D() override;

 private:
  MyDistanceRepresentation3D(const MyDistanceRepresentation3D&) = delete;
  void operator=(const MyDistanceRepresentation3D&) = delete;
};

// Hands the ruler's length (grid units) to the compartment panel while the
// user moves an end point.
class vtkDistanceCallback : public vtkCommand {
 public:
  static vtkDistanceCallback* New();
  void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;

  QPointer<CompartmentWidget> compartmentWidget;

 protected:
  vtkDistanceCallback() = default;
  ~vtkDistanceCallback() override;
};

// Tells the compartment panel when the ruler was switched on or off inside
// the view (the key r), so its "Show Ruler" box follows.
class vtkToggleRulerCallback : public vtkCommand {
 public:
  static vtkToggleRulerCallback* New();
  void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;

  QPointer<CompartmentWidget> compartmentWidget;

 protected:
  vtkToggleRulerCallback() = default;
  ~vtkToggleRulerCallback() override;
};
