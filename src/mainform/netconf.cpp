#include "mainform/netconf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "common/strings.h"
#include "common/ui/message_box.h"

namespace vtx {

namespace {

struct Row {
    const char* label;
    int digits;
    const char* unit;
    std::uint32_t NetworkSettings::*setting;
};

// In the order of NetworkSettingLimits(), which gives each slider its range.
constexpr Row kRows[TNetConf::kFields] = {
    {"Pinga ogni PC", 2, "volte", &NetworkSettings::pingCount},
    {"Ping Timeout", 4, "msec", &NetworkSettings::pingTimeoutMs},
    {"Pausa tra Ping", 4, "msec", &NetworkSettings::pingPauseMs},
    {"Esegui scan a blocchi di ", 2, "IP", &NetworkSettings::blockSize},
    {"Pausa tra Refresh e Scan", 4, "msec", &NetworkSettings::refreshScanPauseMs},
    {"Pausa tra range di Scan", 4, "msec", &NetworkSettings::rangePauseMs},
    {"Pausa tra Blocchi di IP", 4, "msec", &NetworkSettings::blockPauseMs},
};

const NetworkSettingLimit& LimitOf(int i) { return NetworkSettingLimits()[static_cast<std::size_t>(i)]; }

std::optional<long> Number(const QLineEdit* field) {
    return LeadingNumber(field->text().toStdString());
}

}  // namespace

TNetConf::TNetConf(QWidget* parent) : QDialog(parent) {
    setObjectName("TNetConf");
    setWindowTitle("Configurazione di Rete");
    setModal(true);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kFields; ++i) {
        const Row& row = kRows[i];
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(static_cast<int>(LimitOf(i).min), static_cast<int>(LimitOf(i).max));
        slider->setMinimumWidth(180);
        auto* field = new QLineEdit;
        field->setMaxLength(row.digits);
        field->setFixedWidth(60);
        sliders_[static_cast<std::size_t>(i)] = slider;
        fields_[static_cast<std::size_t>(i)] = field;
        grid->addWidget(new QLabel(row.label), i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(field, i, 2);
        grid->addWidget(new QLabel(row.unit), i, 3);
        connect(field, &QLineEdit::textEdited, this, [this] { FieldsChanged(); });
        connect(slider, &QSlider::valueChanged, this, [this] { SliderMoved(); });
    }
    precise_ = new QCheckBox("Utilizza algoritmo di Precise HOP Count");
    precise_->setToolTip(
        "Per calcolare precisamente le Distanze utilizzare l'algoritmo proprietario di Precise Hop Count");
    grid->addWidget(precise_, kFields, 0, 1, 4);

    auto* group = new QGroupBox("Configurazione tramite Modello");
    auto* gl = new QGridLayout(group);
    templates_ = new QComboBox;
    templates_->setObjectName("TempConf");
    templates_->addItem("Scegli un modello");
    for (const auto& t : SpeedTemplates()) templates_->addItem(t.name);
    auto* set = new QPushButton("Imposta");
    set->setObjectName("Imposta");
    gl->addWidget(templates_, 0, 0);
    gl->addWidget(set, 0, 1);
    grid->addWidget(group, 0, 4, 3, 1);
    connect(set, &QPushButton::clicked, this, [this] { SetTemplate(); });

    auto* cancel = new QPushButton("Annulla");
    cancel->setObjectName("Annulla");
    auto* apply = new QPushButton("Applica");
    apply->setObjectName("Applica");
    apply->setDefault(true);
    grid->addWidget(cancel, kFields + 1, 2, 1, 2);
    grid->addWidget(apply, kFields + 1, 4);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
}

void TNetConf::Load(const NetworkSettings& settings) {
    inForce_ = settings;
    for (int i = 0; i < kFields; ++i) {
        fields_[static_cast<std::size_t>(i)]->setText(QString::number(settings.*kRows[i].setting));
    }
    precise_->setChecked(settings.preciseHopCount);
    templates_->setCurrentIndex(0);
    FieldsChanged();
}

void TNetConf::Apply(NetworkSettings& settings) const {
    for (int i = 0; i < kFields; ++i) {
        if (const auto n = Number(fields_[static_cast<std::size_t>(i)])) {
            const long clamped = std::clamp<long>(*n, LimitOf(i).min, LimitOf(i).max);
            settings.*kRows[i].setting = static_cast<std::uint32_t>(clamped);
        }
    }
    settings.preciseHopCount = precise_->isChecked();
}

// A number outside its slider's range becomes the nearest value the slider takes (what Apply
// would store); the user sees which fields moved and confirms with "Applica" again.
QStringList TNetConf::KeepFieldsInRange() {
    QStringList moved;
    for (int i = 0; i < kFields; ++i) {
        QLineEdit* field = fields_[static_cast<std::size_t>(i)];
        if (const auto n = Number(field)) {
            const long clamped = std::clamp<long>(*n, LimitOf(i).min, LimitOf(i).max);
            if (clamped == *n) continue;
            field->setText(QString::number(clamped));
            FieldsChanged();
            moved << QString("%1: da %2 a %3 %4, portato a %5")
                         .arg(QString(kRows[i].label).trimmed())
                         .arg(LimitOf(i).min)
                         .arg(LimitOf(i).max)
                         .arg(kRows[i].unit)
                         .arg(clamped);
        }
    }
    return moved;
}

void TNetConf::ApplyClick() {
    const QStringList moved = KeepFieldsInRange();
    if (moved.isEmpty()) {
        accept();
        return;
    }
    ShowMessage(this, "Valori fuori intervallo corretti:\n" + moved.join("\n"), kTitleWarning,
                QMessageBox::Warning);
}

void TNetConf::SetTemplate() {
    if (templates_->currentIndex() <= 0) {
        ShowMessage(this, 259, kTitleHint, QMessageBox::Information);
        return;
    }
    const auto& values = SpeedTemplates()[static_cast<std::size_t>(templates_->currentIndex() - 1)].values;
    for (int i = 0; i < kFields; ++i) {
        fields_[static_cast<std::size_t>(i)]->setText(QString::number(values.*kRows[i].setting));
    }
    FieldsChanged();
}

// Every slider follows its field; a field that is not a number shows the setting in force.
void TNetConf::FieldsChanged() {
    for (int i = 0; i < kFields; ++i) {
        const auto n = Number(fields_[static_cast<std::size_t>(i)]);
        const QSignalBlocker quiet(sliders_[static_cast<std::size_t>(i)]);
        sliders_[static_cast<std::size_t>(i)]->setValue(
            n ? static_cast<int>(*n) : static_cast<int>(inForce_.*kRows[i].setting));
    }
}

// Every field follows its slider.
void TNetConf::SliderMoved() {
    for (int i = 0; i < kFields; ++i) {
        fields_[static_cast<std::size_t>(i)]->setText(
            QString::number(sliders_[static_cast<std::size_t>(i)]->value()));
    }
}

}  // namespace vtx
