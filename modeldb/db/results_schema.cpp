/*
 * Holds a fixed table that says, for each listed column of the results database, what kind of
 * value it takes, which range or empty text applies, and which table a reference points to. Small
 * helpers turn a table name, a column name and a meaning into one entry, and a single function
 * lists all the entries. The list is built on the first request and then kept unchanged for the
 * rest of the program. Lookups by name search that same list and hand out pointers into it, so its
 * entries must never move or change.
 */
#include "modeldb/db/results_schema.h"

namespace tes::db {

namespace {

// Gives the range a quantity name and no bounds, for numbers that may be negative or whose values
// are not limited here. The value table's abundance needs this: an amount such as -0.000001 left
// by integration would fall outside a range that starts at zero.
NumberRange anyNumber(const QString& quantity) { return NumberRange{quantity}; }

// Returns only the value part, not a whole entry, so the id entries in the list are written as
// braces, as in {"event", "id", rowId()}. The fourth member then keeps its null default, which is
// right because a row's own id refers to no other table.
DeclaredValue rowId() {
  return DeclaredValue::integer(QStringLiteral("the row's id"), NumberRange::aboveZero(QStringLiteral("a row id")));
}

// The id of a row of another table.
ResultsColumn reference(const char* table, const char* column, const char* target, const QString& meaning) {
  // The range matches the one in rowId(), so a reference can hold just what an id can hold, and 0
  // is outside both. The target goes into the fourth member, which sets this entry apart from a
  // plain integer column. The three names are kept as bare pointers and not copied, so callers
  // must pass string literals or other text that lives as long as the list.
  return {table, column,
          DeclaredValue::integer(meaning, NumberRange::aboveZero(QStringLiteral("a row id"))), target};
}

// Each caller has to say what an empty text stands for, because empty does not always mean
// missing. An empty regionId in tesInitialConcentration means the whole cell, and an empty
// statisticalType in value means a single value.
ResultsColumn text(const char* table, const char* column, const QString& meaning, const QString& emptyMeans) {
  return {table, column, DeclaredValue::text(meaning, emptyMeans)};
}

// The range covers one column by itself. Columns that belong together, such as min and max of
// tesRateRange, each get their own bounds, and an entry has no place for a relation between the
// two.
ResultsColumn real(const char* table, const char* column, const QString& meaning, const NumberRange& range) {
  return {table, column, DeclaredValue::real(meaning, range)};
}

// Serves counts and positions, and also numbers that stand for a kind, such as the type of plot or
// the state of tesSimulationRun. Those use anyNumber(), so no value is singled out; where the
// values are known one by one, as for organelle, the list uses DeclaredValue::code instead.
ResultsColumn whole(const char* table, const char* column, const QString& meaning, const NumberRange& range) {
  return {table, column, DeclaredValue::integer(meaning, range)};
}

// For yes-or-no columns, which need neither a range nor a meaning for empty. The organelle column
// also has just two values, 0 and 1, but is declared as a code because each value has a name of
// its own.
ResultsColumn flag(const char* table, const char* column, const QString& meaning) {
  return {table, column, DeclaredValue::flag(meaning)};
}

// Builds the whole list anew on each call, so columns() is the one place that should call it. A
// column added to the database needs an entry here, or ResultsSchema::column() will answer null
// for it. The two combination tables and plotSymbol have no id entry, so a lookup of "id" in them
// finds nothing.
std::vector<ResultsColumn> declarations() {
  // Zero is allowed, so an event or a stimulus may fall at the very start of a run.
  const NumberRange time = NumberRange::zeroOrMore(QStringLiteral("a time"));
  // Has the same lower bound as time but stays separate, because a range also carries the name of
  // its quantity.
  const NumberRange period = NumberRange::zeroOrMore(QStringLiteral("a period"));
  const NumberRange steps = NumberRange::zeroOrMore(QStringLiteral("a step count"));
  // Positions may start at 0. It is kept apart from steps: the step column of a range is a count,
  // while the step number of a parameter is a place.
  const NumberRange index = NumberRange::zeroOrMore(QStringLiteral("an index"));
  const NumberRange concentration = NumberRange::zeroOrMore(QStringLiteral("a concentration"));
  // Also used for the kind of a note in both metadata tables, so a change to this wording reaches
  // more than the name columns.
  const QString noName = QStringLiteral("no name");
  const QString noNote = QStringLiteral("no note");
  // Shared by a file's name, its folder and its bytes, so an empty text in any of the three reads
  // the same way.
  const QString noFile = QStringLiteral("no file");
  const QString noUnit = QStringLiteral("no unit");
  // The order of the tables is free as far as references go. The entry for eventSchedule names
  // event, which is declared further down, and that works because a target is stored as a name and
  // not looked up here.
  return {
      {"observable", "id", rowId()},
      text("observable", "observableType", QStringLiteral("the observable's class"), QStringLiteral("no class")),

      {"observableMetaData", "id", rowId()},
      reference("observableMetaData", "observableId", "observable", QStringLiteral("the observable")),
      text("observableMetaData", "observableMetaDataType", QStringLiteral("the kind of the note"), noName),
      text("observableMetaData", "observableMetaDataText", QStringLiteral("the note's text"), noNote),
      real("observableMetaData", "observableMetaDataReal", QStringLiteral("the note's number"),
           anyNumber(QStringLiteral("a number"))),

      {"eventSchedule", "id", rowId()},
      real("eventSchedule", "eventTime", QStringLiteral("the scheduled time"), time),
      reference("eventSchedule", "eventId", "event", QStringLiteral("the event")),
      reference("eventSchedule", "runId", "tesSimulationRun", QStringLiteral("the run")),

      {"eventOccurence", "id", rowId()},
      real("eventOccurence", "eventTime", QStringLiteral("the time it happened"), time),
      reference("eventOccurence", "eventId", "event", QStringLiteral("the event")),
      reference("eventOccurence", "runId", "tesSimulationRun", QStringLiteral("the run")),

      {"event", "id", rowId()},
      flag("event", "periodic", QStringLiteral("whether the event repeats")),
      real("event", "period", QStringLiteral("the event's period"), period),
      real("event", "priority", QStringLiteral("the event's priority"), anyNumber(QStringLiteral("a priority"))),
      reference("event", "eventTypeId", "eventType", QStringLiteral("the event's class")),

      {"eventType", "id", rowId()},
      text("eventType", "eventType", QStringLiteral("the event class's name"), QStringLiteral("no class")),

      {"eventMetaData", "id", rowId()},
      reference("eventMetaData", "eventId", "event", QStringLiteral("the event")),
      text("eventMetaData", "eventMetaDataType", QStringLiteral("the kind of the note"), noName),
      text("eventMetaData", "eventMetaDataText", QStringLiteral("the note's text"), noNote),
      real("eventMetaData", "eventMetaDataReal", QStringLiteral("the note's number"),
           anyNumber(QStringLiteral("a number"))),

      {"value", "id", rowId()},
      reference("value", "eventOccurenceId", "eventOccurence", QStringLiteral("the occurrence observed")),
      reference("value", "observableId", "observable", QStringLiteral("the observable")),
      text("value", "name", QStringLiteral("the species' name"), noName),
      text("value", "biochemicalType", QStringLiteral("the kind of species"), QStringLiteral("no kind")),
      // Integration leaves amounts a little below zero now and then.
      real("value", "abundance", QStringLiteral("the amount"), anyNumber(QStringLiteral("an amount"))),
      text("value", "unit", QStringLiteral("the amount's unit"), noUnit),
      real("value", "extent", QStringLiteral("the volume or area"), NumberRange::zeroOrMore(QStringLiteral("an extent"))),
      text("value", "extentUnit", QStringLiteral("the extent's unit"), noUnit),
      text("value", "statisticalType", QStringLiteral("the statistic"), QStringLiteral("a single value")),
      whole("value", "ordinal", QStringLiteral("the value's place"), index),

      {"tesParameterScan", "id", rowId()},
      text("tesParameterScan", "modelFileName", QStringLiteral("the model file's name"), noFile),
      text("tesParameterScan", "modelFileLoadPath", QStringLiteral("the model file's folder"), noFile),
      text("tesParameterScan", "modelFile", QStringLiteral("the model file's bytes"), noFile),
      text("tesParameterScan", "geometryFileName", QStringLiteral("the geometry file's name"), noFile),
      text("tesParameterScan", "geometryFileLoadPath", QStringLiteral("the geometry file's folder"), noFile),
      text("tesParameterScan", "geometryFile", QStringLiteral("the geometry file's bytes"), noFile),
      text("tesParameterScan", "name", QStringLiteral("the scan's name"), noName),
      text("tesParameterScan", "note", QStringLiteral("the scan's note"), noNote),

      {"tesRateVariant", "id", rowId()},
      reference("tesRateVariant", "tesParameterScanId", "tesParameterScan", QStringLiteral("the scan")),
      text("tesRateVariant", "name", QStringLiteral("the variant's name"), noName),

      {"tesRateRange", "id", rowId()},
      reference("tesRateRange", "tesRateVariantId", "tesRateVariant", QStringLiteral("the rate variant")),
      text("tesRateRange", "entityOrvixId", QStringLiteral("the rule whose rate is scanned"), QStringLiteral("no rule")),
      text("tesRateRange", "entityType", QStringLiteral("the rule's kind"), QStringLiteral("no kind")),
      real("tesRateRange", "min", QStringLiteral("the smallest rate"), NumberRange::zeroOrMore(QStringLiteral("a rate"))),
      real("tesRateRange", "max", QStringLiteral("the largest rate"), NumberRange::zeroOrMore(QStringLiteral("a rate"))),
      whole("tesRateRange", "step", QStringLiteral("the number of steps"), steps),

      {"tesRateParameter", "id", rowId()},
      real("tesRateParameter", "value", QStringLiteral("the rate"), NumberRange::zeroOrMore(QStringLiteral("a rate"))),
      reference("tesRateParameter", "tesRateRangeId", "tesRateRange", QStringLiteral("the rate range")),
      whole("tesRateParameter", "tesRateRangeStepNumber", QStringLiteral("the step"), index),

      {"tesInitialState", "id", rowId()},
      text("tesInitialState", "name", QStringLiteral("the initial state's name"), noName),
      reference("tesInitialState", "tesParameterScanId", "tesParameterScan", QStringLiteral("the scan")),

      {"tesInitialConcentration", "id", rowId()},
      reference("tesInitialConcentration", "tesInitialStateId", "tesInitialState", QStringLiteral("the initial state")),
      text("tesInitialConcentration", "cpxOrvixId", QStringLiteral("the complex"), QStringLiteral("no complex")),
      text("tesInitialConcentration", "cellId", QStringLiteral("the cell"), QStringLiteral("no cell")),
      text("tesInitialConcentration", "regionId", QStringLiteral("the region"), QStringLiteral("the whole cell")),
      {"tesInitialConcentration", "organelle",
       DeclaredValue::code(QStringLiteral("the organelle"),
                           {{0, QStringLiteral("the cell's cytosol")}, {1, QStringLiteral("the nucleus")}})},
      real("tesInitialConcentration", "concentration", QStringLiteral("the concentration or amount"), concentration),
      flag("tesInitialConcentration", "pore", QStringLiteral("whether it is a pore")),
      flag("tesInitialConcentration", "import", QStringLiteral("whether the pore imports")),

      {"tesInitialStateVariant", "id", rowId()},
      reference("tesInitialStateVariant", "tesInitialStateId", "tesInitialState", QStringLiteral("the initial state")),
      text("tesInitialStateVariant", "name", QStringLiteral("the variant's name"), noName),

      {"tesInitialConcentrationRange", "id", rowId()},
      reference("tesInitialConcentrationRange", "tesInitialStateVariantId", "tesInitialStateVariant",
                QStringLiteral("the initial state's variant")),
      reference("tesInitialConcentrationRange", "tesInitialConcentrationId", "tesInitialConcentration",
                QStringLiteral("the initial concentration")),
      real("tesInitialConcentrationRange", "min", QStringLiteral("the smallest concentration"), concentration),
      real("tesInitialConcentrationRange", "max", QStringLiteral("the largest concentration"), concentration),
      whole("tesInitialConcentrationRange", "step", QStringLiteral("the number of steps"), steps),

      {"tesInitialConcentrationParameter", "id", rowId()},
      real("tesInitialConcentrationParameter", "value", QStringLiteral("the concentration"), concentration),
      reference("tesInitialConcentrationParameter", "tesInitialConcentrationRangeId", "tesInitialConcentrationRange",
                QStringLiteral("the concentration range")),
      whole("tesInitialConcentrationParameter", "tesInitialConcentrationRangeStepNumber", QStringLiteral("the step"),
            index),

      {"tesSimulationSetup", "id", rowId()},
      reference("tesSimulationSetup", "tesRateVariantId", "tesRateVariant", QStringLiteral("the rate variant")),
      reference("tesSimulationSetup", "tesInitialStateVariantId", "tesInitialStateVariant",
                QStringLiteral("the initial state's variant")),
      reference("tesSimulationSetup", "tesInitialStateId", "tesInitialState", QStringLiteral("the initial state")),
      reference("tesSimulationSetup", "tesSimpleProtocolId", "tesSimpleProtocol", QStringLiteral("the protocol")),
      text("tesSimulationSetup", "name", QStringLiteral("the set-up's name"), noName),

      reference("tesRateParameterCombination", "tesSimulationRunId", "tesSimulationRun", QStringLiteral("the run")),
      reference("tesRateParameterCombination", "tesRateParameterId", "tesRateParameter", QStringLiteral("the rate")),

      reference("tesInitialConcentrationParameterCombination", "tesSimulationRunId", "tesSimulationRun",
                QStringLiteral("the run")),
      reference("tesInitialConcentrationParameterCombination", "tesInitialConcentrationParameterId",
                "tesInitialConcentrationParameter", QStringLiteral("the concentration")),

      {"tesSimulationRun", "id", rowId()},
      reference("tesSimulationRun", "tesSimulationSetupId", "tesSimulationSetup", QStringLiteral("the set-up")),
      whole("tesSimulationRun", "state", QStringLiteral("the run's state"), anyNumber(QStringLiteral("a state"))),

      {"tesSimpleProtocol", "id", rowId()},
      real("tesSimpleProtocol", "duration", QStringLiteral("the run's duration"), time),
      flag("tesSimpleProtocol", "addStimulus", QStringLiteral("whether a stimulus is added")),
      text("tesSimpleProtocol", "cpxOrvixId", QStringLiteral("the stimulus' complex"), QStringLiteral("no complex")),
      real("tesSimpleProtocol", "concentration", QStringLiteral("the stimulus' concentration"), concentration),
      real("tesSimpleProtocol", "timeOfStimulus", QStringLiteral("the stimulus' time"), time),
      flag("tesSimpleProtocol", "wash", QStringLiteral("whether the stimulus is washed out")),
      real("tesSimpleProtocol", "timeOfWash", QStringLiteral("the wash's time"), time),

      {"plot", "id", rowId()},
      whole("plot", "type", QStringLiteral("the plot's kind"), anyNumber(QStringLiteral("a kind"))),
      text("plot", "title", QStringLiteral("the plot's title"), QStringLiteral("no title")),
      text("plot", "description", QStringLiteral("the plot's description"), noNote),
      text("plot", "xAxisLabel", QStringLiteral("the x axis' label"), QStringLiteral("no label")),
      text("plot", "yAxisLabel", QStringLiteral("the y axis' label"), QStringLiteral("no label")),

      whole("plotSymbol", "indexInPlot", QStringLiteral("the curve's place in the plot"), index),
      whole("plotSymbol", "lineType", QStringLiteral("the curve's line"), anyNumber(QStringLiteral("a line type"))),
      whole("plotSymbol", "symbol", QStringLiteral("the curve's symbol"), anyNumber(QStringLiteral("a symbol"))),
      whole("plotSymbol", "lineWidth", QStringLiteral("the curve's width"),
            NumberRange::zeroOrMore(QStringLiteral("a width"))),
      reference("plotSymbol", "plotId", "plot", QStringLiteral("the plot")),
  };
}

}  // namespace

// Callers share one list and get it by reference, so asking repeatedly costs no copying.
const std::vector<ResultsColumn>& ResultsSchema::columns() {
  // A local static is set up on the first call, and C++ makes that safe when several threads
  // arrive together. Being const and never rebuilt, it keeps the addresses returned by column()
  // valid until the program shuts down.
  static const std::vector<ResultsColumn> declared = declarations();
  return declared;
}

// Walks the list from the top and returns the first match, so a second entry for the same table
// and column would never be reached. For example, ("EVENT", "Period") passes over event's id and
// periodic, since whole names are compared, and stops at event's period.
const ResultsColumn* ResultsSchema::column(const QString& table, const QString& column) {
  // The loop variable must stay a reference. With a copy, the address returned below would point
  // to an object that is gone once the loop ends.
  for (const ResultsColumn& declared : columns()) {
    // Both names have to match, because column names such as id, name and eventId occur in several
    // tables. QLatin1String wraps the stored characters without building a QString for each entry,
    // which suits these plain ASCII names.
    if (table.compare(QLatin1String(declared.table), Qt::CaseInsensitive) == 0 &&
        column.compare(QLatin1String(declared.column), Qt::CaseInsensitive) == 0)
      return &declared;
  }
  // Reached for an unknown name and also for an empty one, as no entry has an empty table or
  // column name. Callers must test for null before using the result.
  return nullptr;
}

}  // namespace tes::db
