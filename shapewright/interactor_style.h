#pragma once

#include <vtkInteractorStyleTrackballCamera.h>

// The view's mouse handling: rotate, zoom and pan like a trackball. The
// style's own keys are switched off: they act on the whole scene behind the
// designer's back (stereo, wireframe, picking, exit). The ruler's key r is
// the ruler widget's own and stays.
class MyInteractorStyle : public vtkInteractorStyleTrackballCamera {
 public:
  static MyInteractorStyle* New();
  vtkTypeMacro(MyInteractorStyle, vtkInteractorStyleTrackballCamera);

  void OnChar() override {}

 protected:
  MyInteractorStyle() = default;
  ~MyInteractorStyle() override = default;

 private:
  MyInteractorStyle(const MyInteractorStyle&) = delete;
  void operator=(const MyInteractorStyle&) = delete;
};
