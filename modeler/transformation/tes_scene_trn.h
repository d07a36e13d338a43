#pragma once

#include "modeler/scenes/tes_scene.h"

// The scene of one side of a transformation: the editor scene as it is,
// under a type of the transformation editor's own.
class TesSceneTrn : public TesScene {
 public:
  TesSceneTrn();
  ~TesSceneTrn() override;
};
