// Every kind a declaration of an outside format may name has its check:
// the kinds are read from the declaring header itself, and each must come
// with a value its check takes and one it refuses. A kind added to a header
// without a check (or without a probe here) fails by its name.
#include "common/declared_values.h"
#include "common/environment_table.h"
#include "common/settings_table.h"
#include "common/testsupport/project_sources.h"

#include <QSize>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tes {
namespace {

// How one kind is probed: whether its check takes a value, by index of the
// kind in its enumeration, with values it takes and values it refuses.
template <class Value>
struct Probe {
  // The enumerator's own value, which the shared check compares with the place of the name in the
  // header, so that a probe filed under another kind's name is caught.
  int kind;
  std::function<QString(const Value&)> refusal;  // empty where the check takes the value
  std::vector<Value> taken;
  std::vector<Value> refused;
};

// Callers name Value explicitly, since a lambda passed for `shown` gives the compiler nothing to
// deduce it from. A failed ASSERT returns from here at once, so the kinds after it and the final
// count go unchecked in that run.
template <class Value>
void expectEveryKindChecked(const char* header, const char* enumName, const std::map<QString, Probe<Value>>& probes,
                            const std::function<std::string(const Value&)>& shown) {
  const QStringList kinds = test::enumerators(test::projectFile(QLatin1String(header)), QLatin1String(enumName));
  ASSERT_FALSE(kinds.isEmpty()) << "no enum class " << enumName << " found in " << header;
  for (int index = 0; index < kinds.size(); ++index) {
    SCOPED_TRACE(kinds[index].toStdString());
    const auto probe = probes.find(kinds[index]);
    // This must stop the function: the lines below dereference the iterator, which is not valid
    // for a kind without a probe.
    ASSERT_NE(probe, probes.end()) << "the kind " << kinds[index].toStdString() << " of " << header
                                   << " has no check probed here";
    // The index equals the enumerator's value only while the enumeration counts up from 0 without
    // gaps; an explicit value out of that sequence fails here.
    EXPECT_EQ(probe->second.kind, index) << "the probe makes another kind";
    // Only `refused` must hold something. `taken` may be empty, as for Group, whose probe lists no
    // value that its check takes.
    EXPECT_FALSE(probe->second.refused.empty()) << "a check refuses something";
    for (const Value& value : probe->second.taken)
      EXPECT_EQ(probe->second.refusal(value), QString()) << shown(value);
    for (const Value& value : probe->second.refused)
      EXPECT_NE(probe->second.refusal(value), QString()) << shown(value);
  }
  // Each kind in the header has matched a probe by now, so a larger map can only hold names the
  // header lacks.
  EXPECT_EQ(probes.size(), static_cast<std::size_t>(kinds.size())) << "a probe of a kind that is no more";
}

TEST(DeclaredKinds, EveryKindOfAFilesValueHasItsCheck) {
  const auto probe = [](const DeclaredValue& value, std::vector<QString> taken, std::vector<QString> refused) {
    // The value is captured by copy because the callers pass temporaries, while the check runs
    // only after the map is built.
    return Probe<QString>{static_cast<int>(value.kind), [value](const QString& text) { return value.refusal(text); },
                          std::move(taken), std::move(refused)};
  };
  const NumberRange share = NumberRange::between(QStringLiteral("a share"), 0, 1);
  // The blanks around " id-1 " are dropped before the predicate sees it, as that accepts only the
  // bare text, while Text takes a lone blank as it stands. Code takes the listed 0 and 3 but not
  // the 1 between them: its codes are a set, not a range.
  const std::map<QString, Probe<QString>> probes = {
      {"Group", probe(DeclaredValue::group(), {}, {"1", ""})},
      {"Integer", probe(DeclaredValue::integer("n", share), {"0", " 1 "}, {"2", "-1", "0.5", "1e0", ""})},
      {"Real", probe(DeclaredValue::real("x", share), {"0.5", "1e-3"}, {"1.5", "0,5", "nan", ""})},
      {"Single", probe(DeclaredValue::single("x", share), {"1", "0.25"}, {"1.0000001", "1e39", "x"})},
      {"Flag", probe(DeclaredValue::flag("f"), {"0", "1"}, {"2", "true", ""})},
      {"Code", probe(DeclaredValue::code("c", {{0, "a"}, {3, "b"}}), {"0", "3"}, {"1", "a", ""})},
      {"Text", probe(DeclaredValue::text("t", QString()), {"a", " "}, {""})},
      {"Id", probe(DeclaredValue::id("i", [](const std::string& text) { return text == "id-1"; }), {"id-1", " id-1 "},
                   {"id-2", ""})},
  };
  expectEveryKindChecked<QString>("common/declared_values.h", "Kind", probes,
                                  [](const QString& text) { return "\"" + text.toStdString() + "\""; });
}

TEST(DeclaredKinds, EveryKindOfASettingHasItsCheck) {
  using Kind = SettingDeclaration::Kind;
  const auto probe = [](Kind kind, std::vector<QVariant> taken, std::vector<QVariant> refused) {
    // The bounds 1 and 9 hold for each side of a size on its own: 0 by 5 fails on the width, 5 by
    // 10 on the height.
    SettingDeclaration declaration{QStringLiteral("s"), kind, 1, 9, {}, QVariant(), {}, {}};
    return Probe<QVariant>{static_cast<int>(kind),
                           [declaration](const QVariant& stored) {
                             QString why;
                             // A refusal must also give its reason: if valueOf returned nothing
                             // and left `why` empty, the probe would count the value as taken.
                             return declaration.valueOf(stored, &why) ? QString() : why;
                           },
                           std::move(taken), std::move(refused)};
  };
  const std::map<QString, Probe<QVariant>> probes = {
      {"text", probe(Kind::text, {"a", ""}, {QStringList{"a", "b"}, QSize(1, 1)})},
      {"textList", probe(Kind::textList, {QStringList{"a", "b"}, "a", QVariant()}, {QSize(1, 1)})},
      {"wholeNumber", probe(Kind::wholeNumber, {"1", 9, " 5 "}, {"0", "10", "1,5", "1.0", "", QStringList{"1", "5"}})},
      {"size", probe(Kind::size, {QSize(1, 9)}, {QSize(0, 5), QSize(5, 10), "5 x 5"})},
  };
  expectEveryKindChecked<QVariant>("common/settings_table.h", "Kind", probes, [](const QVariant& value) {
    return storedSettingText(value).toStdString();
  });
}

TEST(DeclaredKinds, EveryKindOfAnEnvironmentSettingHasItsCheck) {
  using Kind = EnvironmentSetting::Kind;
  const auto probe = [](Kind kind, std::vector<QString> taken, std::vector<QString> refused) {
    const EnvironmentSetting setting{"TES_PROBE", kind, "a probe", "1", "", {}};
    return Probe<QString>{static_cast<int>(kind),
                          [setting](const QString& text) {
                            return QString::fromStdString(setting.refusal(text.toStdString()));
                          },
                          std::move(taken), std::move(refused)};
  };
  // Whole numbers are stricter here than among the stored settings: " 4" is refused for its blank,
  // and 1234567890 although it is all digits.
  const std::map<QString, Probe<QString>> probes = {
      {"positiveNumber", probe(Kind::positiveNumber, {"8000", "50.5", "1e3"},
                               {"", "abc", "0", "-5", "12abc", "50,5", "inf"})},
      {"wholeNumber", probe(Kind::wholeNumber, {"0", "32"}, {"", "-1", "4.0", "4abc", " 4", "1234567890"})},
      {"text", probe(Kind::text, {"xcb", "unix:path=/run/bus"}, {""})},
  };
  expectEveryKindChecked<QString>("common/environment_table.h", "Kind", probes,
                                  [](const QString& text) { return "\"" + text.toStdString() + "\""; });
}

// The enumerators are found as the compiler sees them: comments and values
// aside, in their order.
TEST(DeclaredKinds, TheKindsAreReadFromTheEnumeration) {
  // The comma inside the first comment and the name repeated in the second would give false
  // enumerators if the text were merely split at commas. The last one has no comma after it.
  const QString text = QStringLiteral(
      "struct S { enum class Other { x }; };\n"
      "enum class Kind {\n  first,   // a comment, with words\n  /* second, */ second,\n  third\n};\n");
  EXPECT_EQ(test::enumerators(text, QStringLiteral("Kind")), (QStringList{"first", "second", "third"}));
  // An unknown enumeration gives an empty list, which expectEveryKindChecked relies on to report a
  // wrong header or name.
  EXPECT_EQ(test::enumerators(text, QStringLiteral("Missing")), QStringList());
}

}  // namespace
}  // namespace tes
