#pragma once

#include <QString>

class TesDbSqliteModel;

// What a double click on a summary row asks for: the editor page to show
// and the entity to load into it.
struct SummaryOpenRequest {
  int pageKey = -1;         // TesPageKey; -1 when the row opens nothing
  QString orvixId;          // the entity to load; may be empty
  QString firstMolOrvixId;  // an interaction's molecule to place first
  bool clearFirst = false;  // the molecule and complex editors are emptied first (after their question)

  bool isValid() const { return pageKey >= 0; }
  bool operator==(const SummaryOpenRequest& other) const {
    return pageKey == other.pageKey && orvixId == other.orvixId && firstMolOrvixId == other.firstMolOrvixId &&
           clearFirst == other.clearFirst;
  }
};

// The request of a row from the text it carries (kind ";" id). Group rows
// of molecules and complex species open their editor empty; an interaction
// needs an id; other texts open nothing.
SummaryOpenRequest summaryOpenRequest(const QString& rowData, TesDbSqliteModel* db);

// Shows the request's page through the main window's page function (with
// a history entry) and hands it the entity.
void openInMainWindow(const SummaryOpenRequest& request);
