#include "hosttools/ui/assserv.h"

#include <algorithm>

#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/ui/dialog_buttons.h"

namespace vtx {

TAssServ::TAssServ(QWidget* parent) : QDialog(parent) {
    setObjectName("TAssServ");
    setWindowTitle("Configurazione associazione di Programma ad un Servizio");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    port_ = new QLabel;
    port_->setObjectName("PortLabel");
    service_ = new QLabel;
    service_->setObjectName("ServiceLabel");
    service_->setTextFormat(Qt::PlainText);
    header->addWidget(new QLabel("Porta:"), 0, 0);
    header->addWidget(port_, 0, 1);
    header->addWidget(new QLabel("Servizio:"), 1, 0);
    header->addWidget(service_, 1, 1);
    header->setColumnStretch(1, 1);
    layout->addLayout(header);

    auto* programGroup = new QGroupBox("Programma");
    auto* pg = new QGridLayout(programGroup);
    defaultChoice_ = new QRadioButton("Utilizza Associazione di Default");
    defaultChoice_->setObjectName("DefaultChoice");
    programChoice_ = new QRadioButton("Specifica locazione Programma");
    programChoice_->setObjectName("ProgramChoice");
    program_ = new QLineEdit;
    program_->setObjectName("ProgramPath");
    program_->setMaxLength(259);
    browse_ = new QPushButton("Sfoglia");
    browse_->setObjectName("Sfoglia");
    pg->addWidget(defaultChoice_, 0, 0, 1, 2);
    pg->addWidget(programChoice_, 1, 0, 1, 2);
    pg->addWidget(program_, 2, 0);
    pg->addWidget(browse_, 2, 1);
    layout->addWidget(programGroup);
    connect(defaultChoice_, &QRadioButton::toggled, this, [this](bool on) { UseDefault(on); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });

    auto* argGroup = new QGroupBox("Impostazione Argomenti");
    auto* ag = new QVBoxLayout(argGroup);
    for (const char* line : {"Specificare la stringa di argomento del programma:",
                             "$IP verrà sostituito con il relativo Indirizzo IP",
                             "$PORT verrà sostituito con la relativa Porta"}) {
        ag->addWidget(new QLabel(QString::fromUtf8(line)));
    }
    arguments_ = new QLineEdit;
    arguments_->setObjectName("Arguments");
    arguments_->setMaxLength(199);
    ag->addWidget(arguments_);
    layout->addWidget(argGroup);

    AddCancelAndAction(this, layout, "OK").action->setObjectName("OK");
    // Wide enough for the whole caption in a title bar (bold, with the window's buttons beside).
    QFont caption = font();
    caption.setBold(true);
    const int captionWidth = QFontMetrics(caption).horizontalAdvance(windowTitle()) + 140;
    resize(std::max(460, captionWidth), sizeHint().height());
}

bool TAssServ::programEnabled() const { return program_->isEnabled(); }

// The default handler needs no program: the field is emptied and greyed.
void TAssServ::UseDefault(bool useDefault) {
    if (useDefault) program_->clear();
    program_->setEnabled(!useDefault);
    browse_->setEnabled(!useDefault);
}

void TAssServ::Browse() {
    QFileDialog dialog(this, "Seleziona il Programma Eseguibile");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    dialog.setNameFilter("Programmi Eseguibili (*)");
    dialog.setDirectory("/usr/bin");
    if (dialog.exec() && !dialog.selectedFiles().isEmpty()) program_->setText(dialog.selectedFiles().first());
}

std::optional<ProgramAssociation> TAssServ::Ask(const QString& port, const QString& service,
                                                const ProgramAssociation* existing) {
    port_->setText(port);
    service_->setText(service);
    const bool useDefault = existing && existing->program.empty();
    (useDefault ? defaultChoice_ : programChoice_)->setChecked(true);
    UseDefault(useDefault);
    program_->setText(existing ? QString::fromStdString(existing->program) : QString());
    arguments_->setText(existing ? QString::fromStdString(existing->arguments) : QString("$IP"));
    if (exec() != QDialog::Accepted) return std::nullopt;
    return ProgramAssociation{port.toStdString(), program_->text().toStdString(), arguments_->text().toStdString()};
}

}  // namespace vtx
