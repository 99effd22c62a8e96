#pragma once
// The network settings dialog "Configurazione di Rete": seven settings, each with a slider and a
// field kept in step, the precise-hop-count switch and the speed templates. Its fields are the
// working copy: Load fills them from the settings, Apply writes them back.

#include <QDialog>
#include <QStringList>

#include <array>

#include "engine/settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace vtx {

class TNetConf : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFields = 7;

    explicit TNetConf(QWidget* parent = nullptr);

    // LoadNetDialog: the settings into the fields and sliders; the template list back on
    // "Scegli un modello".
    void Load(const NetworkSettings& settings);
    // ApplyNetDialog: the fields into the settings; a field that is not a number leaves its
    // setting as it was, a number outside its slider's range gives the nearest end of it.
    void Apply(NetworkSettings& settings) const;
    // Brings every field into its slider's range; the moved fields, as the user is told them.
    QStringList KeepFieldsInRange();
    // "Applica": closes the dialog when every field was in range; otherwise shows which fields
    // were moved into range and stays open.
    void ApplyClick();
    // "Imposta": the chosen template into the fields (message 259 when none is chosen).
    void SetTemplate();

    QLineEdit* field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
    QSlider* slider(int i) const { return sliders_[static_cast<std::size_t>(i)]; }

private:
    void FieldsChanged();
    void SliderMoved();

    std::array<QLineEdit*, kFields> fields_{};
    std::array<QSlider*, kFields> sliders_{};
    QCheckBox* precise_ = nullptr;
    QComboBox* templates_ = nullptr;
    NetworkSettings inForce_;  // what the fields were loaded from
};

}  // namespace vtx
