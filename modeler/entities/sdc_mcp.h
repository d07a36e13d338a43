#pragma once

#include "modeler/entities/kept_value.h"
#include "modeler/entities/sdc.h"

#include <QHash>
#include <QList>
#include <QString>

class TesEllipseItemMcp;
class TesRectItemMcpSticky;

// A molecule component: its children are its binding sites; it is drawn by
// one ellipse that carries its state tags. The states live twice, as tags
// (name, colour, mode) and as property 8 (names with "(-)" for inactive
// and "(0)" for don't care, joined by ";").
class SdcMcp : public Sdc {
  Q_OBJECT

 public:
  explicit SdcMcp(QObject* parent = nullptr);
  ~SdcMcp() override;

  SdcMol* getSdcMol() override;
  QRectF getSceneBoundingRect() override;
  bool isEmpty() override;
  void updateHighlightItem() override;
  SdcMcp* toSdcMcp() override;
  bool isSdcMcp() override;

  // Binds both directions.
  void setTesEllipseItemMcp(TesEllipseItemMcp* item);
  TesEllipseItemMcp* getTesEllipseItemMcp();
  void addSdcBst(SdcBst* bst);
  QList<SdcMcp*> getListAdjacentSdcMcp();
  // An active tag of that name and colour; nothing without an ellipse.
  void addStateTag(const QString& stateName, const QString& colorName);
  QList<TesRectItemMcpSticky*> getListTesRectItemMcpSticky();
  void setAllStateMode(int mode);
  // Property 8 from the tags; left as it was when there are none.
  void updateStatesProperty();
  QString getStatesText();
  // The stored states of property 0's component, from the editor's model database.
  void loadStatesFromDb();
  // A state's position as read and the index of its tag then; a save writes
  // the position as read while the state of that name keeps that index
  // (see Sdc::setReadPosition).
  void setReadStatePosition(const QString& stateName, const QString& read, int index);
  QString statePositionToStore(const QString& stateName, int index) const;
  // A state's colour as read (none, in a file of an earlier version): a
  // save writes it as read while its tag keeps the colour it was drawn in.
  void setReadStateColor(const QString& stateName, const QString& read);
  QString stateColorToStore(const QString& stateName, const QString& current) const;

 public slots:
  // Switches the ellipse; the flag of the base is not kept.
  void setHighlight(bool status = true, bool extendedToBst = true) override;

 private:
  TesEllipseItemMcp* ellipseItem = nullptr;
  QHash<QString, tes::KeptValue> readStatePositions;
  QHash<QString, tes::KeptValue> readStateColors;
};
