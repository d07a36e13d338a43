// The road from a model file to a reaction network: a model written to a
// ".dbf" through the entity statements, loaded back and turned into a network,
// gives the same network as the model built directly in memory.
#include "common/testsupport/decimal_comma_locale.h"
#include "modeldb/model/model_records.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/tests/model/model_builder.h"
#include "modeldb/tests/support/receptor_model_db.h"
#include "modeldb/tests/support/temp_model_db.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList aliasNames(TesModel& model) {
  QStringList names;
  std::unique_ptr<ModelCpa*[]> aliases(model.getCpaList());
  for (ModelCpa** alias = aliases.get(); *alias; ++alias)
    if ((*alias)->name) names << QString::fromLatin1((*alias)->name);
  return names;
}

TEST(ModelToNetwork, LoadedModelGivesTheSameNetworkAsTheModelBuiltInMemory) {
  QString path;
  tes::test::TempModelDb file;
  ASSERT_TRUE(file.isReady());
  ASSERT_TRUE(tes::test::writeReceptorModel(file.db()));
  path = file.path();

  TesModel loaded;
  ASSERT_EQ(loaded.loadFromFile(path), 1);
  TesModel built;
  tes::test::buildReceptorModel(built);

  const QStringList seeds = aliasNames(built);
  ASSERT_EQ(aliasNames(loaded), seeds);
  for (int maxSize : {1, 2, 4}) {
    SCOPED_TRACE(maxSize);
    auto fromFile = ReactionNetwork::create(&loaded, maxSize, seeds);
    auto fromMemory = ReactionNetwork::create(&built, maxSize, seeds);
    ASSERT_TRUE(fromFile && fromMemory);
    const QString text = fromFile->getOdeText();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, fromMemory->getOdeText());
    EXPECT_EQ(fromFile->getCpxNameList(), fromMemory->getCpxNameList());
  }
  // A second network over the same loaded model is the same again.
  auto again = ReactionNetwork::create(&loaded, 4, seeds);
  auto reference = ReactionNetwork::create(&built, 4, seeds);
  EXPECT_EQ(again->getOdeText(), reference->getOdeText());
}

// The model file's rates and the ODE text written from them are numbers in
// the C form: under a decimal-comma locale the text is the same.
TEST(ModelToNetwork, TheOdeTextIsTheSameUnderADecimalCommaLocale) {
  tes::test::TempModelDb file;
  ASSERT_TRUE(file.isReady());
  ASSERT_TRUE(tes::test::writeReceptorModel(file.db()));
  const auto odeText = [&file] {
    TesModel loaded;
    if (loaded.loadFromFile(file.path()) != 1) return QString();
    auto network = ReactionNetwork::create(&loaded, 4, aliasNames(loaded));
    return network ? network->getOdeText() : QString();
  };
  const QString underC = odeText();
  ASSERT_FALSE(underC.isEmpty());
  ASSERT_TRUE(underC.contains(QLatin1Char('.')));
  tes::test::DecimalCommaLocale german;
  if (!german.isActive()) GTEST_SKIP() << tes::test::DecimalCommaLocale::kMissing;
  EXPECT_EQ(odeText(), underC);
}

}  // namespace
