#pragma once

#include "modeler/entities/sdc.h"

#include <QList>
#include <QString>

class TesLineItemBstBst;
class TesLineItemBstBstMli;

// A pair of binding sites: a bond inside a complex, the site pair of a
// molecule interaction or the join of an association. It references its
// two sites (they are not its children) and its line item; it owns neither.
class SdcBstBst : public Sdc {
  Q_OBJECT

 public:
  SdcBstBst();
  ~SdcBstBst() override;

  QList<SdcBst*> getListSdcBst() override;
  SdcBstBst* toSdcBstBst() override;
  bool isSdcBstBst() override;

  // Binds both directions (the item is asked only when it has no pair yet).
  virtual void setTesLineItemBstBst(TesLineItemBstBst* item);
  virtual TesLineItemBstBst* getTesLineItemBstBst();
  // A third site is refused with a warning line; the site's ellipse then
  // moves the line.
  virtual void addSdcBst(SdcBst* sdcBst);
  virtual int removeSdcBst(SdcBst* sdcBst);
  virtual bool containsSdcBst(SdcBst* sdcBst);
  // Exactly these two sites, in either order.
  virtual bool isPairOf(SdcBst* sdcBst1, SdcBst* sdcBst2);
  // Joins the same two sites, whatever the kinds.
  virtual bool isSameSdcBstBst(SdcBstBst* other);
  virtual SdcBst* getPartnerSdcBst(SdcBst* sdcBst);
  // Rates of the stored molecule interaction of the two sites; empty without one.
  virtual QString getMliAssocRate();
  virtual QString getMliDissocRate();

  // Requires two sites.
  bool isMliDefined();
  SdcBst* getSdcBst1();
  SdcBst* getSdcBst2();

 public slots:
  void setHighlight(bool status, bool extendable = true) override;
  virtual void updateBstPos();

 protected:
  QList<SdcBst*> sites;
  TesLineItemBstBst* lineItem = nullptr;
};

// A bond inside a complex; the complex sets itself when it accepts the bond.
class SdcBstBstCpx : public SdcBstBst {
  Q_OBJECT

 public:
  SdcBstBstCpx();
  ~SdcBstBstCpx() override;

  SdcBstBstCpx* toSdcBstBstCpx() override;
  bool isSdcBstBstCpx() override;
  // The sites first, then the line.
  void setHighlight(bool status, bool extendable = true) override;

  void setSdcCpx(SdcCpx* complex) { sdcCpx = complex; }
  SdcCpx* getSdcCpx() const { return sdcCpx; }
  int getIndexInSdcCpx();

 private:
  SdcCpx* sdcCpx = nullptr;
};

// The site pair of a molecule interaction.
class SdcBstBstMli : public SdcBstBst {
  Q_OBJECT

 public:
  SdcBstBstMli();
  ~SdcBstBstMli() override;

  SdcBstBstMli* toSdcBstBstMli() override;
  bool isSdcBstBstMli() override;
  // Requires a line item.
  TesLineItemBstBstMli* getTesLineItemBstBstMli();
};

// The sites at which an association joins two complexes, one site in each.
class SdcBstBstCxi : public SdcBstBst {
 public:
  SdcBstBstCxi();
  ~SdcBstBstCxi() override;

  SdcBstBstCxi* toSdcBstBstCxi() override;
  bool isSdcBstBstCxi() override;
  // "schema" with "cpx1" and "cpx2", each holding its complex's "cpx"
  // element; a null text unless both complexes are set.
  QString getGraphicsInfo() override;

  void setIndex(int value) { index = value; }
  int getIndex() const { return index; }
  void setSdcCpx1(SdcCpx* complex) { sdcCpx1 = complex; }
  void setSdcCpx2(SdcCpx* complex) { sdcCpx2 = complex; }
  SdcCpx* getSdcCpx1() const { return sdcCpx1; }
  SdcCpx* getSdcCpx2() const { return sdcCpx2; }

  // The finger print of the complex the join produces; empty without two sites.
  QString getResultCpxFingerPrint();
  // Property 17, when the alias's complex is stored under that finger print.
  void setResultCpxAliasOrvixId(const QString& cpxAliasOrvixId);
  // Names, rate, result alias and annotation of the stored association of
  // the same partners, when there is one.
  void loadCaiInfoFromDb();

 private:
  int index = 0;
  SdcCpx* sdcCpx1 = nullptr;
  SdcCpx* sdcCpx2 = nullptr;
};
