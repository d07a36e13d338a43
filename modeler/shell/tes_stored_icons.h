#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class TesDbSqliteModel;

// The icon images a model database keeps for its molecules, complex species
// and complex aliases (table iconImage): each entity drawn from its stored
// graphics information at 20 x 15, 40 x 30 and 80 x 60.

// Draws every molecule, complex species and complex alias of db anew, all
// inside one transaction.
void refreshAllIcons(TesDbSqliteModel* db);
// Replaces the stored icons of one entity (type 2 molecule, 4 complex
// species, 13 complex alias); false for any other type, nothing changed.
bool regenerateIconImages(const QString& orvixId, int type, TesDbSqliteModel* db);
// The entity drawn into a transparent pixmap of the size; a null pixmap
// for a type without a picture.
QPixmap renderIconPixmap(const QString& orvixId, int type, const QSize& size, TesDbSqliteModel* db);
// "mol", "cpx" or "cpa": the kind an entity's icons are stored under; empty
// for other types.
QString getIconTypeTag(int type);
