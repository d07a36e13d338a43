#pragma once

#include "modeler/entities/sdc.h"

#include <QList>

class QDomNode;
class TesLineItemBstBstMli;
class TesScene;
class TesSceneMli;

// A molecule interaction: two molecules side by side and the one site pair
// at which they bind, with the interaction's names and rates.
class SdcMli : public Sdc {
  Q_OBJECT

 public:
  explicit SdcMli(QObject* parent = nullptr);
  ~SdcMli() override;

  // Molecules also redraw the held pair's line when their ellipses move.
  void addChildSdc(Sdc* child, bool addRow) override;
  void clear() override;
  SdcMli* toSdcMli() override;
  bool isSdcMli() override;

  // At most one pair; false for a second one.
  bool addSdcBstBstMli(SdcBstBstMli* pair);
  bool hasSdcBstBstMli(SdcBstBstMli* pair);
  bool hasSdcBstBstMli(SdcBst* site1, SdcBst* site2);
  int removeSdcBstBstMli(SdcBstBstMli* pair);
  QList<SdcBstBstMli*> getListSdcBstBstMli() const { return listSdcBstBstMli; }
  SdcBstBstMli* getSdcBstBstMliAt(int index);
  int getSdcBstBstMliIndex(SdcBstBstMli* pair);
  SdcBstBstMli* getSdcBstBstMli(SdcBst* site1, SdcBst* site2);
  int getBstBstIndex(SdcBst* site1, SdcBst* site2) const;
  TesLineItemBstBstMli* getTesLineItemBstBstMli(SdcBst* site1, SdcBst* site2);
  TesLineItemBstBstMli* getTesLineItemBstBstMliAt(int index);
  int getTesLineItemBstBstMliIndex(TesLineItemBstBstMli* line);
  QList<SdcBstBstMli*> getListSdcBstBstMliWithBst(const QList<SdcBst*>& sites);
  QList<TesLineItemBstBstMli*> getListTesLineItemBstBstMliWithBst(const QList<SdcBst*>& sites);

  void clearProperties();
  // Takes names and rates of the stored interaction of the held pair's sites.
  bool loadInfoOfBstPair();
  bool isComplete();
  // Up to two molecules from the interaction's "mli" element.
  void loadFromDb(const QString& orvixId, const QDomNode& mliNode, TesScene* scene);
  // The site named by a molecule's position among the children and the
  // site's orvixId; null when either names nothing.
  SdcBst* getSdcBst(const QString& molPosIndex, const QString& bstOrvixId);
  // Site pairs of the oldest model files, drawn by the interaction scene.
  void loadBstBstFromDb(TesSceneMli* scene);

 signals:
  void sdcBstBstMliAdded(SdcBstBstMli* sdcBstBstMli);

 public slots:
  void updateBstBstPos();
  void setHighlight(bool status, bool extendable = true) override;

 private:
  QList<SdcBstBstMli*> listSdcBstBstMli;
};
