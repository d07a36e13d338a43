/*
 * Holds the entity a panel shows and passes edits on to it, doing nothing while there is none.
 */
#include "modeler/details/tes_details.h"

#include "modeler/entities/sdc.h"

TesDetails::TesDetails(bool editable, QWidget* parent) : TesWidget(parent), editable(editable) {}

void TesDetails::setSdc(Sdc* entity) {
  if (!entity) return;
  sdc = entity;
  showSdc();
}

void TesDetails::writeProperty(int key, const QString& value) {
  if (sdc) sdc->setEditedProperty(key, value);
}
