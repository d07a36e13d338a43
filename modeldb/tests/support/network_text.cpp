/*
 * Seeds a reaction network with the model's named aliases and answers its ODE text.
 */
#include "modeldb/tests/support/network_text.h"

#include "modeldb/model/model_records.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

#include <QStringList>

#include <memory>

namespace tes::test {

QString networkText(TesModel& model) {
  QStringList seeds;
  for (const ModelCpa* alias : model.cpaHash)
    if (alias->name) seeds << modelText(alias->name);
  // Sorted, the seeds do not depend on the order in which cpaHash gives the aliases.
  seeds.sort();
  const std::unique_ptr<ReactionNetwork> network = ReactionNetwork::create(&model, 3, seeds);
  return network ? network->getOdeText() : QString();
}

}  // namespace tes::test
