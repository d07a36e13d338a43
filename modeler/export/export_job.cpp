/*
 * Produces the ODE or SBML text of a model on a worker thread. GeneratedNetwork builds the
 * reaction network at first use and keeps it for later exports. ExportWorker shares that object
 * with its thread without a lock, so it must outlive the run and be left alone until finished is
 * emitted.
 */
#include "modeler/export/export_job.h"

#include "common/thread_start.h"
#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

#include <QThread>

GeneratedNetwork::GeneratedNetwork(NetworkChoice choice, std::unique_ptr<TesModel> model)
    : choice_(std::move(choice)), model_(std::move(model)) {}

// The network was created from the model's pointer, so it goes first.
GeneratedNetwork::~GeneratedNetwork() { network_.reset(); }

ReactionNetwork* GeneratedNetwork::network() {
  if (!generated_) {
    // Set before the attempt, so a failed creation is not repeated and stays null.
    generated_ = true;
    network_ = ReactionNetwork::create(model_.get(), choice_.maxComplexSize, choice_.seeds);
  }
  return network_.get();
}

ExportResult runExport(GeneratedNetwork& network, const ExportRequest& request) {
  ExportResult result;
  result.kind = request.kind;
  // Must be read before network(), which sets the flag.
  result.generated = !network.isGenerated();
  ReactionNetwork* generated = network.network();
  if (request.kind == ExportRequest::Kind::Odes) {
    result.text = generated ? generated->getOdeText() : QString();
    return result;
  }
  TesSBML writer(generated, request.compartment);
  writer.setInitialConcentrations(request.concentrations);
  result.text = writer.getSbmlText(request.level, request.version);
  result.report = writer.checkReport();
  return result;
}

ExportWorker::ExportWorker(QObject* parent) : QObject(parent) {}

ExportWorker::~ExportWorker() {
  if (!thread_) return;
  // The thread writes to result_, so it must end before this object does.
  thread_->wait();
  delete thread_;
}

std::error_code ExportWorker::start(GeneratedNetwork& network, const ExportRequest& request) {
  Q_ASSERT(!thread_);
  GeneratedNetwork* shared = &network;
  thread_ = QThread::create([this, shared, request] { result_ = runExport(*shared, request); });
  // Queued to this object's thread: the result is read where it is shown.
  connect(thread_, &QThread::finished, this, &ExportWorker::threadFinished, Qt::QueuedConnection);
  const std::error_code failure = tes::startThread(*thread_);
  if (failure) {
    delete thread_;
    thread_ = nullptr;
  }
  return failure;
}

void ExportWorker::threadFinished() {
  // The signal is emitted shortly before the thread really ends. Clearing thread_ before finished
  // is emitted lets a slot call start again.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  emit finished();
}
