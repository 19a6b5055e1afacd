#pragma once
// The ECU information screen: the identity fields of the connected ECU, the cylinder type
// and count the catalogue gives for its hardware code, the version and date of the
// catalogue's data, and the software and loader files beside the program with the identifier
// of their name lines. It stays open while the link polls; a timer keeps the identity fields
// current. A catalogue that does not open is told once an opening, with its file and reason.
#include "platform/forms/Forms.h"
#include "platform/forms/Grid.h"
#include "screens/AvvisoCatalogo.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace kline {
struct IdentitaCentralina;
}

namespace screens {

// The identity fields in the order of the labels [VISINF] "LABINFC.0".."LABINFC.9".
std::array<QString, 10> CampiIdentita(const kline::IdentitaCentralina &identita);

// What the catalogue says of a hardware code (its first 8 characters): the type, and the
// cylinder count when it is a number. Nothing when the catalogue cannot be opened or no row
// matches.
struct DatiCilindri
{
    QString tipo;
    QString cilindri;
};
std::optional<DatiCilindri> CercoCilindri(const QString &codiceHardware);

// Version and update date ("dd/mm/yyyy") of the catalogue's data, empty when Null.
std::array<QString, 2> VisInfVerDati();

class VisInf : public platform::Form
{
public:
    explicit VisInf(QWidget *parent = nullptr);

    // Refreshes the identity fields; the catalogue is asked again when the first 8
    // characters of the hardware code changed.
    void AggiornoDati();

    platform::ControlArray<platform::Label> LabInfC{QStringLiteral("LabInfC")};
    platform::ControlArray<platform::Label> Info{QStringLiteral("Info")};
    platform::Label LabTipo;
    platform::Label Tipo;
    platform::Label LabCilindri;
    platform::Label Cilindri;
    platform::ControlArray<platform::Label> LabVerDati{QStringLiteral("LabVerDati")};
    platform::ControlArray<platform::Label> VerDati{QStringLiteral("VerDati")};
    platform::Label LabSoftware;
    // One row per named file: the file (folder and name), its identifier.
    platform::Grid ListaSoftware;
    platform::CommandButton Esci;
    platform::Timer Aggiorno;

private:
    void VisualizzoCilindri(const QString &codiceHardware);
    void VisualizzoSoftware();
    // The list and Esci for the screen's height.
    void Dispongo();
    int AltezzaLista(int righe) const;

    int cimaLista_ = 0;
    int altezzaRiga_ = 0;        // of the list's rows, as the grid makes them

    std::optional<QString> codiceCercato_;
    // Before the lookups of the constructor.
    AvvisoCatalogo catalogo_{"CATALOGO_ILLEGGIBILE_INFO"};
};

} // namespace screens
