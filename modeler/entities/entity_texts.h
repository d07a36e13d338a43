#pragma once
// How much of an entity's texts a load reads from its rows. A row may hold
// an annotation or a name of megabytes; icons, previews, side trees and
// checks never show the annotation, pictures show a name at most shortened,
// and reading the whole text for each of them would stall the page.

#include <QHash>
#include <QString>

class TesDbSqliteModel;

enum class EntityTexts {
  Whole,       // what a page edits and stores back
  NoAnnotation,  // everything but the annotation
  // For pictures (icons, previews) and checks: no annotation, and of each
  // name only the beginning that a label or tool tip shows shortened
  // (tes::long_text::kListedNameLength characters).
  NameExcerpts,
  // Everything but the annotation, which an entity drawn from the record
  // reads when it is asked for (Sdc::readAnnotationWhenAsked): for drawings
  // whose parts show their annotations only when clicked.
  AnnotationWhenAsked,
};

namespace tes::entity_texts {

// The rows of molHashInfo, mcpHashInfo, bstHashInfo, cpxHashInfo and
// cpaHashInfo, read as `texts` says.
QHash<int, QString> molRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts);
QHash<int, QString> mcpRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts);
QHash<int, QString> bstRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts);
QHash<int, QString> cpxRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts);
QHash<int, QString> cpaRecord(TesDbSqliteModel& db, const QString& orvixId, EntityTexts texts);

// The annotation alone of the entity `orvixId` in `table` ("mol", "mcp",
// "bst" or "cpx"); empty for another table or an unknown id.
QString annotationOf(TesDbSqliteModel& db, const QString& table, const QString& orvixId);

}  // namespace tes::entity_texts
