#pragma once

#include <QString>

// Opens the item chosen in the related-item tree (RelatedItemDetailsTreeDialog)
// of an entity of treeItemKind on its editor page: the page comes to the
// front through the main window and loads the item. dialogResult is the
// dialog's answer, 100 plus the chosen item's type code; anything else (the
// dialog left by "Back"), and interactions for any tree but a molecule's,
// open nothing. Answers whether a page was asked to load the item.
bool openRelatedItem(int treeItemKind, int dialogResult, const QString& orvixId);
