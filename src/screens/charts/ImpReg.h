#pragma once
// The display and recording settings of the chart screen, opened over it by its settings key
// while no recording runs: one row per channel of the chart record's selection (the enabling
// word and the installation type left out), each with its shown and recorded flags, 12 rows
// on the left and the rest on the right, the column headings over the boxes; in the KPW edition the option that drops the samples
// buffered before a recording starts. The save writes the flags to [CANALI_A0] of the settings,
// forgets the recording file and lays the chart screen out again; leaving saves nothing.
#include "platform/forms/Forms.h"
#include "shell/RigaMessaggio.h"

#include <array>

namespace screens {

class ImpReg : public platform::Form
{
public:
    explicit ImpReg(QWidget *parent = nullptr);

    static constexpr int NumeroRighe = 23;

    // The channel's name of each row; the rows after the last channel are empty, their two
    // boxes hidden and disabled.
    platform::ControlArray<platform::Label> Elenco{QStringLiteral("Elenco")};
    // The channel of each row, -1 for an empty row.
    std::array<int, NumeroRighe> CanaleRiga{};
    platform::ControlArray<platform::CheckBox> Visual{QStringLiteral("Visual")};
    platform::ControlArray<platform::CheckBox> Memorizzato{QStringLiteral("Memorizzato")};
    platform::ControlArray<platform::Label> LabImpR{QStringLiteral("LabImpR")};
    platform::CheckBox DisMem;
    platform::CommandButton Salva;
    platform::CommandButton Esci;
    platform::Label Segnalazione;

    // Ticked shown boxes over all rows.
    int ContoCanaliVisibili() const;
    // The layout for the present size (each statement on its own).
    void Dispongo();
    void Salvo();
    // Back to the chart screen, enabled again; nothing is saved.
    void Esco();

private:
    // The message of Segnalazione a later tick decides on.
    enum class Messaggio { TroppiCanali };
    static QString TestoTroppiCanali();
    void CreoControlli();
    void Carico();
    void ClickVisual(int i);

    shell::RigaMessaggio<Messaggio> riga_{Segnalazione};
};

} // namespace screens
