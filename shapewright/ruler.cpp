/*
 * Links VTK's distance widget to the compartment panel. VTK calls Execute() on the two observers,
 * which pass on the measured length or the on/off state.
 */
#include "shapewright/ruler.h"

#include "shapewright/compartment_widget.h"

#include <vtkActor.h>
#include <vtkDistanceWidget.h>
#include <vtkObjectFactory.h>
#include <vtkProperty.h>

vtkStandardNewMacro(MyDistanceRepresentation3D);

MyDistanceRepresentation3D::MyDistanceRepresentation3D() { LineActor->GetProperty()->SetColor(0.0, 0.0, 0.0); }

MyDistanceRepresentation3D::~MyDistanceRepresentation3D() = default;

vtkDistanceCallback* vtkDistanceCallback::New() {
  // An object made with plain new needs InitializeObjectBase(), a step vtkStandardNewMacro
  // includes.
  auto* callback = new vtkDistanceCallback;
  callback->InitializeObjectBase();
  return callback;
}

vtkDistanceCallback::~vtkDistanceCallback() = default;

void vtkDistanceCallback::Execute(vtkObject* caller, unsigned long, void*) {
  auto* widget = vtkDistanceWidget::SafeDownCast(caller);
  // The QPointer turns null when the panel is destroyed, so a late event from the view is dropped.
  if (widget == nullptr || compartmentWidget.isNull()) return;
  compartmentWidget->setRulerLength(widget->GetDistanceRepresentation()->GetDistance());
}

vtkToggleRulerCallback* vtkToggleRulerCallback::New() {
  auto* callback = new vtkToggleRulerCallback;
  callback->InitializeObjectBase();
  return callback;
}

vtkToggleRulerCallback::~vtkToggleRulerCallback() = default;

void vtkToggleRulerCallback::Execute(vtkObject*, unsigned long eventId, void*) {
  if (compartmentWidget.isNull()) return;
  // Events other than these two leave the state as it is.
  if (eventId == vtkCommand::EnableEvent) compartmentWidget->setRulerState(true);
  if (eventId == vtkCommand::DisableEvent) compartmentWidget->setRulerState(false);
}
