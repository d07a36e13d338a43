// The reading of the tables only Netwright reads: the id counters, the
// model's texts, the icons and database references kept beside entities,
// and the initial assignments the SBML export writes.
#include "modeldb/db/model_reading_impl.h"

namespace tes::db {

void ModelReading::Impl::readCounter(int row) {
  const RowReading r(*this, {Table::tableKey, row});
  r.counterKey("tableName");
  r.counterKey("col");
  r.counter("mKey");
}

void ModelReading::Impl::readModelText(int row) {
  const RowReading r(*this, {Table::modelMeta, row});
  r.metaKey("keyName");
}

// An icon's bytes are read by no program: Netwright draws every entity from
// the model, and closing a model draws the icons of the sizes it shows anew.
void ModelReading::Impl::readIcon(int row) {
  const RowReading r(*this, {Table::iconImage, row});
  r.reference("orvixId");
  r.code("tesType");
}

void ModelReading::Impl::readDatabaseReference(int row) {
  const RowReading r(*this, {Table::dbReference, row});
  r.tableName("tableName");
  r.reference("orvixId");
}

void ModelReading::Impl::readInitialAssignment(int row) {
  const RowReading r(*this, {Table::ina, row});
  r.id("orvixId");
  r.name("name");
}

void ModelReading::Impl::readAssignedCompartment(int row) {
  const RowReading r(*this, {Table::inaCpt, row});
  r.reference("inaOrvixId");
  r.id("cptOrvixId");
  r.name("name");
}

void ModelReading::Impl::readAssignedConcentration(int row) {
  const RowReading r(*this, {Table::inaCpa, row});
  r.reference("inaOrvixId");
  r.reference("cpaOrvixId");
}

}  // namespace tes::db
