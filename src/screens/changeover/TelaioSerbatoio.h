#pragma once
// The tank frame both tank screens are built on (sizes in twips). BoxSerbatoio draws the tank
// and holds every box: on the left the full-tank voltage Livello(1) above the empty-tank
// voltage Livello(0), each with its caption LabSerb(1), LabSerb(2) and its unit LabS(1),
// LabS(0) (online the acquisition buttons Acquisizione(1), Acquisizione(0) beside them), the
// predefined-values buttons Predefiniti(0) (LPG) and (1) (CNG) on one spot, and in the KPW
// edition the sensor frame BoxSens with SceltaSens(0..1) and the filling time DatoTempo with
// LabSerb(0) and DuePunti(4); in the middle the tank, its column split into the six bands;
// on the right the column rising from Zero through Livello(2..6) to Cento, each with its unit
// label LabS(7), LabS(2..6), LabS(8), and the band names LabS1(0..5) between them with their
// brackets Parentesi(0..5). Linea(0) and Linea(1) lead from the voltage boxes to the top and
// the bottom of the tank. The unit buttons UniTar(0) (to mV) and UniTar(1) (to percent) lie
// on one spot of the form, outside the box.
//
// The frame is the display routine's view (ecu::VistaSerbatoio) and takes a value a box
// accepts into the set; what is written or kept is each screen's own.
#include "ecu/changeover/SetSerbatoio.h"
#include "platform/forms/Forms.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"

#include <QString>

namespace screens {

class TelaioSerbatoio : public ecu::VistaSerbatoio
{
public:
    // The controls of the frame on the form; online with the acquisition buttons. Texts from
    // the section (the screen's form name).
    TelaioSerbatoio(QWidget &videata, const QString &sezione, bool online);

    // Captions of the frame's controls and of the unit buttons: the section's "BOXSENS.CAPTION",
    // "SCELTASENS.", "UNITAR.", "PREDEFINITI.", "ACQUISIZIONE.", "LABS1.", "LABSERB." + index,
    // the voltage units [UNITA_MISURA] "UNITA_2", the others "UNITA_1".
    void ImpostoTestiTelaio();
    // The back colour of the box, the column marks and the sensor frame and options.
    void ColoroTelaio(platform::Colour colore);
    // BoxSerbatoio centred across the form at that top.
    void CentroTelaio(int larghezza, int top);
    // The unit buttons at a tenth of their width from the left, at that top.
    void DisponoUniTar(int top);

    // The levels 2..6 shown in the unit of UnitaLivelli with their unit labels ("%" or "mV");
    // nothing is written.
    void MostroUnita();
    // UniTar(i): the pressed button hidden and disabled, the other shown and enabled, the
    // unit the other way, the levels shown in it.
    void CambioUnita(int i);
    // The predefined values of a fuel into the set and every box: the voltages of points 0
    // and 1, the levels in the unit shown, the filling time.
    void ApplicoPredefiniti(int carburante);
    // A number the box of a point has just accepted: the box white with the number ("#0",
    // right-aligned), the set takes it in the unit the box shows; for points 0 and 1 the
    // levels' voltages follow and, shown in mV, their boxes. The value the box is compared by.
    double AccettoLivello(int punto);
    // The check of the set with the boxes as they are; a failure marked (beep, red, focus)
    // and told: what is wrong and the range or order it must keep.
    bool ControlloLivelli(bool offline);
    // The same check, nothing marked or told.
    ecu::EsitoLivelli EsitoLivelli(bool offline) const;
    // The failure is the point's own: its value out of range, or out of order with a
    // neighbour; any order or distance failure for the empty and full voltages, which move
    // every level's.
    static bool RifiutoDelPunto(const ecu::EsitoLivelli &esito, int punto);
    // A point's name as the installer reads it: the empty or full tank, or a level as the
    // threshold between the two bands beside it ("Threshold between 4th LED and EXTRA FULL").
    QString NomePunto(int punto) const;
    // The reasons of a failed check, one a line, the levels' values in the unit they are
    // shown in; two levels out of order told from the side of the point typed in (digitato)
    // when it is one of them.
    QString MotiviRifiuto(const ecu::EsitoLivelli &esito, int digitato = -1) const;
    // The sensor option chosen: bit 1 of the copy of record 163.
    void ImpostoTipoSensore(int scelta);

    // ecu::VistaSerbatoio
    void MostroLivello(int punto, const QString &testo) override;
    void ImpostoSensore(int scelta, const QString &testoTempo) override;
    void MostroSensoreETempo(bool visibili) override;
    void MostroPredefiniti(int carburante) override;

    platform::PictureBox BoxSerbatoio;
    platform::ControlArray<platform::TextBox> Livello{QStringLiteral("Livello")};
    platform::Label Zero, Cento;
    platform::ControlArray<platform::CommandButton> Acquisizione{QStringLiteral("Acquisizione")};
    platform::ControlArray<platform::CommandButton> Predefiniti{QStringLiteral("Predefiniti")};
    platform::ControlArray<platform::CommandButton> UniTar{QStringLiteral("UniTar")};
    platform::Frame BoxSens;
    platform::ControlArray<platform::OptionButton> SceltaSens{QStringLiteral("SceltaSens")};
    platform::TextBox DatoTempo;
    platform::ControlArray<platform::Label> LabSerb{QStringLiteral("LabSerb")};
    platform::ControlArray<platform::Label> LabS{QStringLiteral("LabS")};
    platform::ControlArray<platform::Label> LabS1{QStringLiteral("LabS1")};
    platform::ControlArray<platform::Label> Parentesi{QStringLiteral("Parentesi")};
    // Online: the live voltage of the level sensor (under the filling time) and the reason
    // the acquisition buttons are disabled (under the empty tank, shown only then).
    platform::Label TensioneSensore, MotivoAcquisizione;
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::LineShape> Linea{QStringLiteral("Linea")};

    ecu::UnitaLivelli UnitaLivelli = ecu::UnitaLivelli::Percentuale;

private:
    void CreoControlli(bool online);
    void DisegnoSerbatoio();

    QWidget &videata_;
    QString sezione_;
};

} // namespace screens
