#include "modeldb/share/tes_model_xml.h"

#include "modeldb/db/stored_position.h"

#include <QXmlStreamReader>

QString TesModelXml::findProblem(const QString& text) {
  if (text.size() > kMaxLength) {
    return QStringLiteral("the text has %1 characters, more than the %2 a stored text may have")
        .arg(text.size())
        .arg(kMaxLength);
  }
  // The stream reader keeps its open elements in a list, not on the stack,
  // and stops at the document type before any entity is used.
  QXmlStreamReader xml(text);
  int depth = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
        if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty() ||
            !xml.dtdPublicId().isEmpty() || !xml.dtdSystemId().isEmpty() || xml.text().contains(QLatin1Char('[')))
          return QStringLiteral("the document type has declarations or an external id");
        break;
      case QXmlStreamReader::StartElement:
        if (++depth > kMaxDepth) return QStringLiteral("the elements nest deeper than %1 levels").arg(kMaxDepth);
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::EntityReference:
        return QStringLiteral("the text refers to an entity");
      default:
        break;
    }
  }
  if (xml.hasError()) {
    return QStringLiteral("%1 at line %2, column %3")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
  }
  return QString();
}

QDomDocument TesModelXml::read(const QString& text, QString* problem) {
  QString why;
  QDomDocument doc;
  if (!text.isEmpty()) {
    why = findProblem(text);
    int line = 0;
    int column = 0;
    if (why.isEmpty() && !doc.setContent(text, false, &why, &line, &column))
      why = QStringLiteral("%1 at line %2, column %3").arg(why).arg(line).arg(column);
  }
  if (problem) *problem = why;
  return why.isEmpty() && !text.isEmpty() ? doc : QDomDocument();
}

QString TesModelXml::stateCodeProblem(const QString& code) {
  if (code.isEmpty()) return QString();
  const QString refusal = findProblem(code);
  if (!refusal.isEmpty()) return QStringLiteral("its stored state code is refused (%1)").arg(refusal);
  QString parseError;
  const QDomDocument document = read(code, &parseError);
  if (!parseError.isEmpty()) return QStringLiteral("its stored state code is no XML (%1)").arg(parseError);
  // Its molecules and components are taken in the order of their positions.
  const QString mol = QStringLiteral("mol"), mcp = QStringLiteral("mcp"), pos = QStringLiteral("pos");
  for (QDomElement m = document.documentElement().firstChildElement(mol); !m.isNull(); m = m.nextSiblingElement(mol)) {
    QString problem = tes::db::positionProblem(m.attribute(pos));
    for (QDomElement c = m.firstChildElement(mcp); !c.isNull() && problem.isEmpty(); c = c.nextSiblingElement(mcp))
      problem = tes::db::positionProblem(c.attribute(pos));
    if (!problem.isEmpty()) return QStringLiteral("its stored state code has a position that cannot be read: ") + problem;
  }
  return QString();
}

std::map<int, QDomElement> TesModelXml::childrenByPosition(const QDomElement& parent, const QString& tag) {
  std::map<int, QDomElement> children;
  for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
    children[tes::db::storedPositionNumber(child.attribute(QStringLiteral("pos"))).value_or(-1)] = child;
  return children;
}

QString TesModelXml::stateEntryName(const QString& entry) {
  for (const char* mark : {"(0)", "(-)"})
    if (entry.endsWith(QLatin1String(mark))) return entry.chopped(3);
  return entry;
}
