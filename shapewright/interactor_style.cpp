/*
 * Supplies New() for the view's mouse style through VTK's macro.
 */
#include "shapewright/interactor_style.h"

#include <vtkObjectFactory.h>

vtkStandardNewMacro(MyInteractorStyle);
