#pragma once

#include "modeler/entities/entity_texts.h"
#include "modeler/entities/kept_accession.h"
#include "modeler/entities/sdc.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

class QDomElement;
class TesDbSqliteModel;
class TesRectItemWithText;
class TesScene;

// A molecule: its children are its components. It owns no item of its own
// but can show an index label over itself for the molecule mapping of the
// complex editors. Property 18 holds its colour name; the colour drawn is
// the brush of its ellipses.
class SdcMol : public Sdc {
  Q_OBJECT

 public:
  explicit SdcMol(QObject* parent = nullptr);
  ~SdcMol() override;

  // Also renumbers the sites, whose numbers depend on the whole molecule.
  void updateDisplay() override;
  void clear() override;
  SdcMol* toSdcMol() override;
  bool isSdcMol() override;

  // Rebuilds a stored molecule in the scene from its database rows and its
  // graphics-information element: components, sites, states, colour and
  // links. Nothing is loaded (a debug line instead) when a non-empty id
  // differs from the element's non-empty "orvixId", or there is no element.
  void loadDom(const QString& molOrvixId, const QDomElement& domEltMol, TesScene* scene, const QPointF& refPos,
               bool atRefPos, TesDbSqliteModel* db, EntityTexts texts = EntityTexts::Whole);
  // The neighbour pairs a save writes, each as the two position texts: the
  // rows as read (repeats, either order, a pair naming no component) while
  // the links and their components' positions are as loaded, else one row
  // per link.
  QList<QStringList> neighbourRowsToStore();
  // The stored sites of the loaded molecule that it does not show (no
  // component at their position, or no place in the drawing); a save
  // leaves their rows as stored.
  QStringList unshownSiteIds() const { return unshownSites; }
  void addSdcMcp(SdcMcp* mcp);
  SdcMcp* getSdcMcpAt(int index);
  SdcBst* getSdcBstByOrvixId(const QString& orvixId);
  // Property 18 and the brush colour of every component and site ellipse.
  void setMolColor(const QString& colorName);
  // The brush colour of the first component's ellipse; invalid without one.
  QColor getMolColor();
  // The colour new components get.
  QColor getMcpColor();
  // index is the molecule's mapping number from 0, count the number of
  // molecules labelled; each gets its own hue.
  void showMappingLabel(bool show, const QString& index, int count);
  void removeMappingLabel();
  TesRectItemWithText* getMappingLabel() const { return indexLabel; }
  // The accession shown (property 19) and the row a save writes it to.
  tes::KeptAccession& accession() { return keptAccession; }

 private:
  // Each link between two components once.
  QList<QPair<SdcMcp*, SdcMcp*>> componentLinks();
  // One row of position texts per link, as a save writes the positions.
  QList<QStringList> linkRows();
  // The component a pair's position names: the one stored at that text,
  // else at that number.
  SdcMcp* componentAtReadPosition(const QString& position);

  QList<QStringList> readNeighbourRows;
  QStringList linksAsRead;
  QStringList unshownSites;
  tes::KeptAccession keptAccession;
  QColor molColor = Qt::white;
  // Belongs to the scene while shown; destroyed by removeMappingLabel.
  TesRectItemWithText* indexLabel = nullptr;
};
