#pragma once
// A stored drawing compared as its elements with their attributes in name
// order: the writer's attribute order depends on the process. The tests keep
// their own comparison rather than tes::comparableDrawing, which the saves use
// to decide what to write: a fault there must not blind the check.

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <functional>

namespace tes::test {

inline QString comparableDrawing(const QString& value) {
  if (!value.startsWith(QLatin1String("<!DOCTYPE doc>"))) return value;
  QDomDocument document;
  if (!document.setContent(value)) return value;
  QStringList lines;
  std::function<void(const QDomElement&, int)> add = [&](const QDomElement& element, int depth) {
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes << map.item(i).toAttr().name() + QLatin1Char('=') + map.item(i).toAttr().value();
    attributes.sort();
    lines << QString(depth, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
      add(child, depth + 1);
  };
  add(document.documentElement(), 0);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace tes::test
