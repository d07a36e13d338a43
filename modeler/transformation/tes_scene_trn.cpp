/*
 * Constructs the scene without a parent; its creator assigns one afterwards.
 */
#include "modeler/transformation/tes_scene_trn.h"

TesSceneTrn::TesSceneTrn() : TesScene(nullptr) {}

TesSceneTrn::~TesSceneTrn() = default;
