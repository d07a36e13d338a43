#pragma once
// The long part of an export, run off the GUI thread so that the export
// dialog stays responsive: generating the reaction network of one choice of
// seeds and maximum complex size (once per choice) and writing it as SBML
// or ODE text.

#include "modeler/export/tes_sbml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <system_error>

class QThread;
class ReactionNetwork;
class TesModel;

// What the network is generated from.
struct NetworkChoice {
  QStringList seeds;  // complex-alias names
  int maxComplexSize = 0;

  bool operator==(const NetworkChoice& other) const {
    return seeds == other.seeds && maxComplexSize == other.maxComplexSize;
  }
  bool operator!=(const NetworkChoice& other) const { return !(*this == other); }
};

// A model loaded from the model database (on the GUI thread, which owns the
// database connection) and the network generated from it on first use. The
// network refers to the model's records and writes into them, so one
// GeneratedNetwork is used by one thread at a time.
class GeneratedNetwork {
 public:
  GeneratedNetwork(NetworkChoice choice, std::unique_ptr<TesModel> model);
  ~GeneratedNetwork();
  GeneratedNetwork(const GeneratedNetwork&) = delete;
  GeneratedNetwork& operator=(const GeneratedNetwork&) = delete;

  const NetworkChoice& choice() const { return choice_; }
  bool isGenerated() const { return generated_; }
  // Generates the network unless that was done; null when the generator refused.
  ReactionNetwork* network();

 private:
  NetworkChoice choice_;
  std::unique_ptr<TesModel> model_;
  std::unique_ptr<ReactionNetwork> network_;  // declared after the model: goes first
  bool generated_ = false;
};

struct ExportRequest {
  enum class Kind { Sbml, Odes };
  Kind kind = Kind::Sbml;
  // SBML only.
  QString compartment;
  QList<QStringList> concentrations;
  unsigned int level = 3;
  unsigned int version = 1;
};

struct ExportResult {
  ExportRequest::Kind kind = ExportRequest::Kind::Sbml;
  QString text;
  SbmlCheckReport report;  // SBML only
  bool generated = false;  // the network was generated for this export
};

// Does the export on the calling thread.
ExportResult runExport(GeneratedNetwork& network, const ExportRequest& request);

// Runs one export at a time on a thread of its own and says finished() on
// the thread it lives on once the result can be read.
class ExportWorker : public QObject {
  Q_OBJECT

 public:
  explicit ExportWorker(QObject* parent = nullptr);
  // Waits for a running export: it reads the network its owner keeps.
  ~ExportWorker() override;

  // The network must stay alive and untouched until finished(). Where no
  // thread could be started, the system's reason: nothing runs and no
  // finished() comes.
  std::error_code start(GeneratedNetwork& network, const ExportRequest& request);
  bool isRunning() const { return thread_ != nullptr; }
  const ExportResult& result() const { return result_; }

 signals:
  void finished();

 private:
  void threadFinished();

  QThread* thread_ = nullptr;
  ExportResult result_;
};
