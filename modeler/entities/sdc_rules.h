#pragma once

#include "modeler/entities/sdc.h"

#include <QList>

class QDomNode;
class TesScene;

// An association: the complexes that associate (children) and the site
// pairs at which they join (referenced, any number, in the order added).
class SdcCxi : public Sdc {
  Q_OBJECT

 public:
  explicit SdcCxi(QObject* parent = nullptr);
  ~SdcCxi() override;

  // The complexes go with their rows; the pairs survive, reset.
  void clear() override;
  SdcCxi* toSdcCxi() override;
  bool isSdcCxi() override;

  void addSdcBstBstCxi(SdcBstBstCxi* pair);
  int removeSdcBstBstCxi(SdcBstBstCxi* pair);
  QList<SdcBstBstCxi*> getListSdcBstBstCxi() const { return listSdcBstBstCxi; }
  SdcBstBstCxi* getSdcBstBstCxiAt(int index);
  int getSdcBstBstCxiIndex(SdcBstBstCxi* pair);
  QList<SdcBstBstCxi*> getListSdcBstBstCxiWithBst(const QList<SdcBst*>& sites);
  SdcCpx* getSdcCpxAt(int index);
  // The site of that id in the molecule at the inner position of the
  // complex at the outer position.
  SdcBst* getSdcBst(const QString& bstOrvixId, const QString& innerIndex, const QString& outerIndex);
  // Names of the stored association and up to two complexes with their bonds.
  void loadFromDb(const QString& orvixId, const QDomNode& cxiNode, TesScene* scene);

 public slots:
  void setHighlight(bool status, bool extendable = true) override;

 private:
  QList<SdcBstBstCxi*> listSdcBstBstCxi;
};

// A transformation: always two child entries, the from complex and the to
// complex, either possibly null.
class SdcTrn : public Sdc {
  Q_OBJECT

 public:
  explicit SdcTrn(QObject* parent = nullptr);
  ~SdcTrn() override;

  SdcTrn* toSdcTrn() override;
  bool isSdcTrn() override;

  SdcCpx* getFromSdcCpx();
  SdcCpx* getToSdcCpx();
  // Null changes nothing; otherwise the other entry is kept.
  void setFromSdcCpx(SdcCpx* complex);
  void setToSdcCpx(SdcCpx* complex);
};

// A dissociation: the source complex, the bond at which it splits and the
// two result complexes, all referenced.
class SdcCad : public Sdc {
 public:
  SdcCad();
  ~SdcCad() override;

  // True without a stored record; otherwise whether names, rate, type,
  // annotation and the three complexes' aliases equal the stored ones.
  bool isSameAsDb() override;

  void setSdcBstBstCpx(SdcBstBstCpx* pair) { sdcBstBstCpx = pair; }
  void setSrcSdcCpx(SdcCpx* complex) { srcSdcCpx = complex; }
  void setR1SdcCpx(SdcCpx* complex) { r1SdcCpx = complex; }
  void setR2SdcCpx(SdcCpx* complex) { r2SdcCpx = complex; }
  SdcBstBstCpx* getSdcBstBstCpx() const { return sdcBstBstCpx; }
  SdcCpx* getSrcSdcCpx() const { return srcSdcCpx; }
  SdcCpx* getR1SdcCpx() const { return r1SdcCpx; }
  SdcCpx* getR2SdcCpx() const { return r2SdcCpx; }

 private:
  SdcBstBstCpx* sdcBstBstCpx = nullptr;
  SdcCpx* srcSdcCpx = nullptr;
  SdcCpx* r1SdcCpx = nullptr;
  SdcCpx* r2SdcCpx = nullptr;
};
