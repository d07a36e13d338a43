// The writer of the graphics information: where each entity's rectangle lies
// relative to its parent's top-left corner, and how large it is.
#include "modeler/entities/sdc.h"

#include "common/diagnostics.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// Six significant digits, not six decimals: 1234.5678 is written as "1234.57", and 1234567 as
// "1.23457e+06".
QString numberText(qreal value) { return QString::number(value, 'g', 6); }

}  // namespace

QString Sdc::getGraphicsInfo() { return getGraphicsInfoFrom(QPointF(0, 0)); }

// The origin shifts only this entity's own rectangle; everything below is measured from its own
// parent, so another origin leaves the descendants' numbers unchanged.
QString Sdc::getGraphicsInfoFrom(const QPointF& origin) {
  QDomDocument doc(QStringLiteral("doc"));
  QDomElement root = doc.createElement(QStringLiteral("schema"));
  doc.appendChild(root);
  appendGraphicsInfo(doc, root, origin);
  return doc.toString(1);
}

void Sdc::appendGraphicsInfo(QDomDocument& doc, QDomNode& parentNode, const QPointF& refPos) {
  QDomElement element = doc.createElement(getDomXmlTag());
  parentNode.appendChild(element);
  element.setAttribute(QStringLiteral("orvixId"), getProperty(SdcKey::orvixId));
  const int posIndex = getIndexInParent();
  // A negative index leaves the attribute out, so a reader must cope with an element that has no
  // posIndex.
  if (posIndex >= 0) element.setAttribute(QStringLiteral("posIndex"), QString::number(posIndex));
  element.setAttribute(QStringLiteral("sdcType"), QString::number(getSdcType()));

  QDomElement rectElement = doc.createElement(QStringLiteral("boundingRect"));
  element.appendChild(rectElement);
  const QRectF rect = getSceneBoundingRect();
  rectElement.setAttribute(QStringLiteral("x"), numberText(rect.x() - refPos.x()));
  rectElement.setAttribute(QStringLiteral("y"), numberText(rect.y() - refPos.y()));
  rectElement.setAttribute(QStringLiteral("w"), numberText(rect.width()));
  rectElement.setAttribute(QStringLiteral("h"), numberText(rect.height()));

  // Children are measured from this entity's corner, not from refPos: a child at scene x 130 in a
  // parent at 100 gets x "30". SdcMli::loadFromDb and SdcMol::loadDom add the parent's corner
  // back.
  const QPointF childRef = getSceneTopLeft();
  for (Sdc* child : getListChildSdc()) child->appendGraphicsInfo(doc, element, childRef);
}

// The tags must stay those the loaders search for, such as "mol" in SdcMli::loadFromDb and "mcp"
// and "bst" in SdcMol::loadDom.
QString Sdc::getDomXmlTag() const {
  switch (sdcType) {
    case tesSdcType::bst: return QStringLiteral("bst");
    case tesSdcType::mcp: return QStringLiteral("mcp");
    case tesSdcType::mol: return QStringLiteral("mol");
    case tesSdcType::mli: return QStringLiteral("mli");
    case tesSdcType::cpx: return QStringLiteral("cpx");
    case tesSdcType::cxi: return QStringLiteral("cxi");
    case tesSdcType::cel: return QStringLiteral("cel");
    default:
      tes::diag::line(QStringLiteral("QString Sdc::getDomXmlTag() const Undefined domeXml tag for ") + itemTitle);
      return QString();
  }
}
