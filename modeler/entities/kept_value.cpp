/*
 * Chooses the text a save writes for a value that was loaded and then shown: the text as read
 * while the value is still held as it was put in place, otherwise the current one. Drawings are
 * compared in a normal form, so a rewritten but equal drawing keeps its stored text.
 */
#include "modeler/entities/kept_value.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QStringList>

#include <functional>
#include <utility>

namespace tes {

KeptValue::KeptValue(QString read, QString inPlace) : known_(true), read_(std::move(read)), inPlace_(std::move(inPlace)) {}

QString KeptValue::toStore(const QString& current) const {
  // QString equality takes a missing text for an empty one: a NULL column
  // shown as an empty field stays NULL.
  return isHeldAsPut(current) ? read_ : current;
}

KeptDrawing::KeptDrawing(QString read, const QString& inPlace)
    : known_(true), read_(std::move(read)), inPlace_(comparableDrawing(inPlace)) {}

QString KeptDrawing::toStore(const QString& current) const { return isHeldAsPut(current) ? read_ : current; }

bool KeptDrawing::isHeldAsPut(const QString& current) const {
  return known_ && comparableDrawing(current) == inPlace_;
}

// Writes one line per element, indented by depth: an element a with y=2 and x=1 gives "a x=1 y=2".
// Text between tags is ignored, the order of elements counts, and unparsable input is compared as
// it stands.
QString comparableDrawing(const QString& drawing) {
  QDomDocument document;
  if (!document.setContent(drawing)) return drawing;
  QStringList lines;
  std::function<void(const QDomElement&, int)> add = [&](const QDomElement& element, int depth) {
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes << map.item(i).toAttr().name() + QLatin1Char('=') + map.item(i).toAttr().value();
    // QDom returns attributes in no particular order.
    attributes.sort();
    lines << QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
      add(child, depth + 1);
  };
  add(document.documentElement(), 0);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace tes
