/*
 * Checks stored XML texts, turns them into DOM documents and reads positions, ids and state values
 * out of them. A text goes through findProblem() first, and read() hands it to the DOM parser only
 * when nothing was found. The two functions that judge a stored state code or drawing go through
 * readWhole() and then check the values inside. The functions share no state: problems travel as
 * texts, where empty means none, and callers add words in front to make a sentence.
 */
#include "modeldb/share/tes_model_xml.h"

#include "common/c_numbers.h"
#include "modeldb/db/stored_position.h"

#include <QDomNodeList>

#include <QXmlStreamReader>

#include <algorithm>

QString TesModelXml::findProblem(const QString& text) {
  if (text.size() > kMaxLength) {
    return QStringLiteral("the text has %1 characters, more than the %2 a stored text may have")
        .arg(text.size())
        .arg(kMaxLength);
  }
  // The stream reader keeps its open elements in a list, not on the stack,
  // and stops at the document type before any entity is used.
  QXmlStreamReader xml(text);
  // The root element counts as level 1, so 64 nested elements pass and the 65th is refused.
  int depth = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
        // The test for a bracket also catches an empty internal subset, which declares nothing and
        // so leaves both declaration lists empty.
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
      // Predefined entities, such as the one for an ampersand, arrive as plain characters and do
      // not end up here.
      case QXmlStreamReader::EntityReference:
        return QStringLiteral("the text refers to an entity");
      default:
        break;
    }
  }
  // atEnd() is also true after an error, so the loop ends the same way for a broken text and a
  // complete one; only this test tells them apart.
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
    // The order of the two conditions keeps a refused text from the parser. setContent() writes
    // its message into why, which is then wrapped with the place.
    if (why.isEmpty() && !doc.setContent(text, false, &why, &line, &column))
      why = QStringLiteral("%1 at line %2, column %3").arg(why).arg(line).arg(column);
  }
  if (problem) *problem = why;
  // A failed parse returns a new null document, not doc, whatever the parser left in it.
  return why.isEmpty() && !text.isEmpty() ? doc : QDomDocument();
}

// The check runs here and again inside read(), so that a refusal and a parse error can be worded
// apart: once it has passed here, parseError can only come from the DOM parser. On success the
// problem text is not written, so callers must hand in an empty string, and the pointer must not
// be null.
QDomDocument TesModelXml::readWhole(const QString& text, QString* problem) {
  const QString refusal = findProblem(text);
  if (!refusal.isEmpty()) {
    *problem = QStringLiteral("refused (%1)").arg(refusal);
    return QDomDocument();
  }
  QString parseError;
  QDomDocument document = read(text, &parseError);
  if (!parseError.isEmpty()) *problem = QStringLiteral("no XML (%1)").arg(parseError);
  return document;
}

QString TesModelXml::stateCodeProblem(const QString& code) {
  // An empty text has no root element and would be refused as XML, so it is answered before the
  // parse.
  if (code.isEmpty()) return QString();
  QString unread;
  const QDomDocument document = readWhole(code, &unread);
  if (!unread.isEmpty()) return QStringLiteral("its stored state code is ") + unread;
  // Its molecules and components are taken in the order of their positions.
  const QString mol = QStringLiteral("mol"), mcp = QStringLiteral("mcp"), pos = QStringLiteral("pos");
  for (QDomElement m = document.documentElement().firstChildElement(mol); !m.isNull(); m = m.nextSiblingElement(mol)) {
    QString problem = tes::db::positionProblem(m.attribute(pos));
    // A molecule whose own position is bad skips its components, so the first problem in document
    // order is the one reported.
    for (QDomElement c = m.firstChildElement(mcp); !c.isNull() && problem.isEmpty(); c = c.nextSiblingElement(mcp))
      problem = tes::db::positionProblem(c.attribute(pos));
    if (!problem.isEmpty()) return QStringLiteral("its stored state code has a position that cannot be read: ") + problem;
  }
  return QString();
}

QString TesModelXml::drawingProblem(const QString& text) {
  if (text.isEmpty()) return QString();
  QString unread;
  const QDomDocument document = readWhole(text, &unread);
  if (!unread.isEmpty()) return QStringLiteral("the drawing is ") + unread;
  // The problem starts with its verb, so the prefix below completes the sentence.
  const QString coordinate = coordinateProblem(document);
  return coordinate.isEmpty() ? QString() : QStringLiteral("the drawing ") + coordinate;
}

QString TesModelXml::coordinateProblem(const QDomDocument& doc) {
  static const char* const kCoordinates[] = {"x", "y", "w", "h"};
  const QDomNodeList rects = doc.elementsByTagName(QStringLiteral("boundingRect"));
  for (int i = 0; i < rects.size(); ++i) {
    const QDomElement rect = rects.at(i).toElement();
    for (const char* name : kCoordinates) {
      const QString text = rect.attribute(QLatin1String(name));
      // A missing coordinate passes, but one that is present and empty still has to read as a
      // number.
      if (!rect.hasAttribute(QLatin1String(name)) || tes::finiteCNumber(text)) continue;
      const QDomElement part = rect.parentNode().toElement();
      const QString id = part.attribute(QStringLiteral("orvixId"));
      // One arg() call fills all three places in a single pass, so a stored text that itself
      // contains %2 is shown as it stands.
      return QStringLiteral("gives \"%1\" as the %2 of the %3, which is no finite number in the C form (a point "
                            "before the decimals, such as 0.5)")
          .arg(text, QLatin1String(name), id.isEmpty() ? part.tagName() : part.tagName() + QLatin1Char(' ') + id);
    }
  }
  return QString();
}

QStringList TesModelXml::complexMoleculeIds(const QString& drawing, const QStringList& rowIds,
                                            const QStringList& rowPositions) {
  QStringList ids = rowIds;
  // When each row has its id, the drawing is not parsed at all.
  if (!ids.contains(QString())) return ids;
  const QDomDocument document = read(drawing);
  // Starts with the ids of the rows and grows with each match, so two unnamed rows at one position
  // get different elements. With row ids mol-000001 and an empty one at position 1, a drawn
  // mol-000002 with posIndex 1 fills the second row. An unreadable drawing gives a null document,
  // the inner loop finds nothing, and the id stays empty.
  QStringList taken = rowIds;
  const QString mol = QStringLiteral("mol");
  const QDomElement complex = document.documentElement().firstChildElement(QStringLiteral("cpx"));
  for (int i = 0; i < ids.size(); ++i) {
    if (!ids.at(i).isEmpty()) continue;
    for (QDomElement e = complex.firstChildElement(mol); !e.isNull(); e = e.nextSiblingElement(mol)) {
      const QString id = e.attribute(QStringLiteral("orvixId"));
      if (id.isEmpty() || taken.contains(id) ||
          !tes::db::samePosition(e.attribute(QStringLiteral("posIndex")), rowPositions.value(i)))
        continue;
      ids[i] = id;
      taken << id;
      break;
    }
  }
  return ids;
}

// Positions that cannot be read share the key -1, which sorts before position 0; the last such
// element stays.
std::map<int, QDomElement> TesModelXml::childrenByPosition(const QDomElement& parent, const QString& tag) {
  std::map<int, QDomElement> children;
  for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
    children[tes::db::storedPositionNumber(child.attribute(QStringLiteral("pos"))).value_or(-1)] = child;
  return children;
}

// Both marks are three characters long, hence the fixed chop; only one mark is taken off.
QString TesModelXml::stateEntryName(const QString& entry) {
  for (const char* mark : {"(0)", "(-)"})
    if (entry.endsWith(QLatin1String(mark))) return entry.chopped(3);
  return entry;
}

int TesModelXml::stateEntryValue(const QString& entry) {
  if (entry.endsWith(QLatin1String("(0)"))) return kDontCare;
  if (entry.endsWith(QLatin1String("(-)"))) return kInactive;
  return kActive;
}

std::vector<int> TesModelXml::componentStateValues(const QString& states, int stateCount) {
  // Splitting an empty string would give one empty entry, which has no mark and would read as
  // active; the empty list leaves each state at "don't care".
  const QStringList entries = states.isEmpty() ? QStringList() : states.split(QLatin1Char(';'), Qt::KeepEmptyParts);
  // A negative count gives an empty vector; cast directly to size_t it would become a huge size.
  std::vector<int> values(static_cast<std::size_t>(std::max(stateCount, 0)), kDontCare);
  // "p(0);q" with three states gives 0, 1, 0; entries past stateCount are ignored.
  for (int k = 0; k < stateCount && k < entries.size(); ++k) values[static_cast<std::size_t>(k)] = stateEntryValue(entries[k]);
  return values;
}
