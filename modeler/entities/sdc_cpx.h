#pragma once

#include "modeler/entities/entity_texts.h"
#include "modeler/entities/kept_accession.h"
#include "modeler/entities/sdc.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QDomElement;
class QGraphicsScene;
class TesDbSqliteModel;
class TesScene;
class TesTextItemLabelCpx;

// A complex species being edited: its children are molecules, joined by
// bonds (site pairs it refers to but does not own). It names itself by its
// finger print, puts its molecules into a canonical order, stores itself in
// the model database and maps its molecules onto those of other complexes.
class SdcCpx : public Sdc {
  Q_OBJECT

 public:
  explicit SdcCpx(QObject* parent = nullptr);
  ~SdcCpx() override;

  void addChildSdc(Sdc* child, bool addRow) override;
  void removeChildSdc(Sdc* child) override;
  void clear() override;
  bool isEmpty() override;
  SdcCpx* toSdcCpx() override;
  bool isSdcCpx() override;

  // --- bonds and graph queries
  // False, nothing changed, when a bond joins the same two sites already.
  bool addSdcBstBstCpx(SdcBstBstCpx* pair);
  void removeSdcBstBstCpx(SdcBstBstCpx* pair);
  bool hasSdcBstBstCpx(SdcBstBstCpx* pair);
  int getSdcBstBstCpxIndex(SdcBstBstCpx* pair);
  SdcBstBstCpx* getSdcBstBstCpxAt(int index);
  QList<SdcBstBstCpx*> getListSdcBstBstCpx();
  QList<SdcBstBstCpx*> getListSdcBstBstCpxWithBst(const QList<SdcBst*>& sites);
  SdcBstBstCpx* getSdcBstBstCpx(SdcBst* site1, SdcBst* site2);
  SdcBst* getPartnerSdcBst(SdcBst* site);
  bool isSdcBstBound(SdcBst* site);
  bool hasBoundSdcBst(Sdc* sdc);
  QList<SdcBst*> getListBoundSdcBst(Sdc* sdc);
  int getNumFreeSdcBst();
  bool isSdcMolBoundOnce(SdcMol* mol);
  bool isSdcMcpBoundOnce(SdcMcp* mcp);
  // Whether a component reached from fromMcp leads, over component links
  // away from fromMcp, to a component bound exactly once.
  bool reachesBoundSdcMcp(SdcMcp* mcp, SdcMcp* fromMcp);
  // All components joined by component links and bonds; false without molecules.
  bool isAllConnected();
  // The site at the same molecule, component and site positions.
  SdcBst* getCorrespondingSdcBst(SdcBst* site);
  void appendSdcCpx(SdcCpx* other);
  QRectF getBoundingRect(bool withSites);
  void updateBstBstPos();
  TesTextItemLabelCpx* getTesTextItemLabelCpx() { return label; }
  void updateTesTextItemLabelCpx(bool show, QGraphicsScene* scene);
  void swapSdcMol(int index1, int index2);
  void setAllMcpStateMode(int mode);

  // --- canonical order and codes
  // Empty, with an "Error found at" line in *failed, when a site is in two
  // pairs: such a drawing has no signature.
  static QString getMolSignature(SdcMol* sdcMol, const QList<SdcMol*>& molSet, const QList<SdcMol*>& rankedMols,
                                 const QList<SdcBstBst*>& listSbb, SdcMol* firstMol, bool* failed = nullptr);
  static SdcMol* getFrontMol(SdcMol* sdcMol1, SdcMol* sdcMol2, QList<SdcMol*>& molSet,
                             const QList<SdcMol*>& rankedMols, const QList<SdcBstBst*>& listSbb, SdcMol* firstMol);
  static QList<SdcMol*> sortListMolBySignature(const QList<SdcMol*>& listMol, const QList<SdcMol*>& molSet,
                                               const QList<SdcBstBst*>& listSbb);
  QList<SdcMol*> sortListMolBySignature(const QList<SdcMol*>& listMol, const QList<SdcMol*>& molSet,
                                        const QList<SdcBstBstCpx*>& listSbb);
  static QList<SdcMol*> sortListMolFromFront(const QList<SdcMol*>& listMol, const QList<SdcMol*>& molSet,
                                             const QList<SdcBstBst*>& listSbb, SdcMol* firstMol);
  static QList<SdcMol*> getListFrontMolCandidates(const QList<SdcMol*>& listMol, const QList<SdcBstBst*>& listSbb);
  int getNumFrontMolCandidates();
  void sortListMol(bool useFront);
  QList<SdcMol*> getListSdcMolInSignatureOrder();
  static QString getListMolStateCode(const QList<SdcMol*>& listMol);
  QString getFingerPrint();
  static QString getFingerPrint(const QList<SdcMol*>& listMol, const QList<SdcBstBst*>& listSbb);
  QString getMolCode();
  QList<SdcMol*> getSortedListMol();
  // True when the bonds give some site two partners (the drawing has no
  // canonical form); writes the diagnostic line.
  bool hasSiteInTwoBonds();

  // --- storage and alias codes
  static SdcCpx* loadSdcCpxFromDb(const QString& cpxOrvixId);
  void loadFromDb(const QString& cpxOrvixId, const QDomElement& cpxElt, TesScene* scene, const QPointF& refPos,
                  bool atRefPos, TesDbSqliteModel* db, EntityTexts texts = EntityTexts::Whole);
  void updateBstBstCpx(TesScene* scene, TesDbSqliteModel* db);
  // The site of that id on the molecule a row names by its stored position
  // (see moleculePositionsToStore).
  SdcBst* getSdcBstByMolIndex(const QString& molPosIndex, const QString& bstOrvixId);
  // The position of each molecule, in the complex's order, as its rows
  // name it: the position read (molecules stored at 0 and 2, or at "1.0")
  // while the complex holds the molecules it loaded in their order and no
  // molecule before it was read at that position, else its index.
  QStringList moleculePositionsToStore();
  // The molecule id of each molecule, in the complex's order, as its row
  // holds it (none, when the row was read without one) while the complex
  // holds the molecules it loaded in their order, else the molecule's id.
  QStringList moleculeIdsToStore();
  // The molecule rows of the loaded complex that its drawing does not show
  // (more rows than molecules drawn), each as "<id> at position "<position>"".
  QStringList unshownMoleculeRows() const { return unshownMolRows; }
  // The molecules drawn in the loaded (stored) complex that no molecule row
  // holds, named as above by their drawn position.
  QStringList moleculesWithoutRow() const { return unrowedMols; }
  // The bond rows of the stored complex that cannot be drawn (a site gone,
  // or the drawing puts its sites apart), each as "<site> at position
  // "<position>" with <site> at position "<position>"".
  QStringList unshownBonds() const;
  // The bond rows a save writes: (bst1MolPosIndex, bst1OrvixId,
  // bst2MolPosIndex, bst2OrvixId, annotation), positions as above, and
  // those that cannot be drawn as read.
  QList<QStringList> bondRowsToStore();
  void loadMcpStatesFromDb();
  void loadInfoByFingerPrint();
  bool saveToDb();
  // The accession shown (property 19) and the row a save writes it to.
  tes::KeptAccession& accession() { return keptAccession; }
  QString getAliasMcpStateCode();
  // False, nothing changed, when the code names a molecule or component
  // this complex lacks, or is not readable.
  bool loadAliasMcpStateCode(const QString& stateCode);
  bool isSameAlias(SdcCpx* other);
  bool loadAliasInfoFromDb(bool force);
  bool reloadAliasInfo(bool force) { return loadAliasInfoFromDb(force); }
  QString getCpaOrvixId();
  bool updateAliasToDb();

  // --- rings and molecule mapping
  bool isBstBstPartOfRing(SdcBstBstCpx* sbbc);
  QList<SdcBstBstCpx*> getListSplittableSdcBstBstCpx();
  bool hasSplittableSdcBstBstCpx();
  bool hasSdcBstBstCpxInRing();
  bool areAllSdcBstBstCpxInRing();
  // The caller owns the complexes.
  static QList<SdcCpx*> getListSplitRingSdcCpx(const QString& cpxOrvixId);
  static QStringList getSplitRingCpxOrvixIds(const QString& cpxOrvixId, bool includeSelf);
  static QStringList getEquivalentCpxOrvixIds(const QString& cpxOrvixId, bool includeSelf);
  static void generateMolMapping(SdcCpx* sdcCpx12, SdcBstBstCpx* splitSbbc, SdcCpx* sdcCpx1, SdcCpx* sdcCpx2);
  static void generateMolMapping(SdcCpx* sdcCpx12, SdcBstBstCxi* linkSbbc, SdcCpx* sdcCpx1, SdcCpx* sdcCpx2);
  QString getMappingCode();
  QList<int> getListMapIndex();
  static QStringList getListMappingCode(SdcCpx* fromCpx, SdcCpx* toCpx);
  void showMappingCode(bool show, const QString& mappingCode, int allCodeSzie);
  void showMolIndexLabels();
  void clearMolIndexLabels();

 public slots:
  void setHighlight(bool status, bool extendable = true) override;

 private:
  QList<SdcBstBstCpx*> listSdcBstBstCpx;
  TesTextItemLabelCpx* label = nullptr;
  // Whether the complex still has the id it was loaded with.
  bool isTheLoadedComplex() { return !loadedId.isEmpty() && getOrvixId() == loadedId; }
  QString loadedId;
  QList<SdcMol*> loadedMolecules;  // in the order loaded
  QStringList readMolPositions;    // their positions as stored
  QStringList readMolIds;          // their ids as stored
  QStringList unshownMolRows;
  QStringList unrowedMols;
  QList<QStringList> unshownBondRows;  // as read, without the complex's id
  tes::KeptAccession keptAccession;
};
