#pragma once
// The two pages both changeover screens carry, online (Commutazione) and offline
// (CommutazioneOff), and what they do alike with their boxes.
//
// The main page BoxCom(0) holds item 0 and the cold-engine frame BoxMacchina(1) (items 1 and 3)
// beside the warm-engine frame BoxMacchina(0) (items 2 and 4). The advanced page BoxCom(1)
// holds the petrol-to-gas frame BoxBG (items 5, 6, 7, 11), the gas-to-petrol frame BoxGB
// (items 8, 9, 10) and the end-of-gas frame BoxRicomm (items 12 to 20), with its buttons
// TastoOKR and TastoAnnullaR; it is hidden and disabled until AVANZATE. Each item is one row:
// its name LabComm(i), ": " DuePunti(i), the box DatoComm(i) (8 characters, right-aligned) and
// its unit MisComm(i). Row 19 is hidden and disabled for the screen's whole life: the item is
// carried, never shown.
//
// The boxes: GotFocus keeps the text in TestoPrecedente and trims it; KeyPress lets through
// the digits, Backspace, "-" into an empty box and the decimal separator once, Space empties
// the box, Enter moves on as Tab; Validate puts TestoPrecedente back into a box that holds no
// number and keeps the focus there when that is no number either. What leaving a box does is
// the screen's own (Lasciata).
#include "ecu/changeover/SetCommutazione.h"
#include "platform/forms/Forms.h"

#include <QString>

#include <array>
#include <optional>

namespace screens {

class TelaioCommutazione : public ecu::VistaCommutazione
{
public:
    // The controls are made on the form; their captions come from the section given.
    TelaioCommutazione(platform::Form &form, QString sezione);
    // The boxes outlive the frame inside their form: their handlers go with it.
    ~TelaioCommutazione() override;

    // Captions of the pages, frames, rows and buttons; MisComm(16) empty on model 93.
    void ImpostoTestiTelaio();
    // The back colour of the pages and their frames.
    void ColoroTelaio(const QColor &sfondo);
    // Both pages centred in a form of that width with their tops at alto; AVANZATE centred
    // under the main page (at the left of a button of its width centred in the form). Only
    // places them: what is shown and enabled follows the pages, not the size of the form.
    void DispongoPagine(int larghezza, int alto);

    // The texts of the 21 boxes.
    std::array<QString, ecu::NumeroVociCommutazione> Testi() const;
    // The check of the changeover set (ecu::ControlloDatiCommutazione) on the boxes' texts:
    // true when they pass; otherwise the first bad box is marked (beep, its page in front,
    // red, the focus), the reason told, and false.
    bool ControlloDatiCommutazione();
    // A box marked as a failed check marks it, then the installer is told what is wrong: the
    // item's name and its allowed range, or the item it must lie above or below.
    void Segno(const ecu::VoceDaSegnare &voce);
    // The set passed its check: the boxes a failure marked red turn white.
    void TolgoSegni();
    // The failure is the item's own: its value outside its limits, or out of order with the
    // item it is checked against.
    static bool RifiutoDellaVoce(const ecu::VoceDaSegnare &fallita, int voce);
    // A value the check refuses for the box it was typed in: beep, told from that box's side,
    // the item's Valore back to prima and the box showing it, white. The focus is the caller's.
    void RifiutoVoce(const ecu::VoceDaSegnare &fallita, int voce, double prima);
    // The value just typed into a box, which its word cannot hold as it stands (a temperature
    // between two steps of its word): beep, told with the value it would hold, the item's Valore
    // back to prima and the box showing it, white. False when its word holds it. The focus is
    // the caller's.
    bool RifiutoRisoluzione(int voce, double prima, bool dcPienoA32767);
    // An item's name as the installer sees it: its label, the frame it stands in when that
    // tells it apart (warm or cold engine, the changeover's direction).
    QString NomeVoce(int voce) const;
    // The box left with a number: white, the number in its item's format right-aligned in 8,
    // and the item's Valore the number of that text. False, changing nothing, when the text is
    // no number.
    bool FormattoVoce(int voce);

    // AVANZATE: the texts of items 5..20 from their values; the main page hidden and disabled,
    // the advanced page enabled and shown, AVANZATE disabled and hidden.
    void MostroAvanzata();
    // The main page back (the advanced page's cancel button): the main page enabled and
    // shown, AVANZATE enabled and shown, the advanced page disabled and hidden.
    void MostroPrincipale();
    bool AvanzataAperta() const { return BoxCom(1).Visible(); }

    // ecu::VistaCommutazione
    void MostroVoce(int voce, const QString &testo, const QString &suggerimento) override;

    platform::ControlArray<platform::Frame> BoxCom{QStringLiteral("BoxCom")};
    platform::ControlArray<platform::Frame> BoxMacchina{QStringLiteral("BoxMacchina")};
    platform::Frame BoxBG, BoxGB, BoxRicomm;
    platform::ControlArray<platform::TextBox> DatoComm{QStringLiteral("DatoComm")};
    platform::ControlArray<platform::Label> LabComm{QStringLiteral("LabComm")};
    platform::ControlArray<platform::Label> MisComm{QStringLiteral("MisComm")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::CommandButton TastoOKR, TastoAnnullaR, Avanzate;
    // The box's text when it got the focus.
    QString TestoPrecedente;

protected:
    // A box lost the focus (after its Validate let it go).
    virtual void Lasciata(int voce) = 0;
    // After AVANZATE, and after the main page came back by OK or cancel.
    virtual void AvanzataMostrata() {}
    virtual void PrincipaleMostrata() {}
    // After the main page came back by the advanced page's cancel.
    virtual void AvanzataAnnullata() {}

    // The advanced page's OK: items 5..20 (19 left out) numbers within their limits, else the
    // first bad box marked and the page stays; then each one's Valore its text's number and
    // the main page back. Nothing is sent and the cross checks are left to the leaving.
    void TastoOKRClick();

    QString Testo(const QString &chiave) const;

    platform::Form &form_;

private:
    // What is wrong, told from the side of the item lato: its name and allowed range, or the
    // item it must lie above or below, both values in the unit shown.
    QString MotivoRifiuto(const ecu::VoceDaSegnare &fallita, int lato) const;
    QString ValoreMostrato(int voce) const;

    void CreoPagine();
    void CreoRiga(int voce, QWidget *contenitore, int x, int y, int larghezzaNome);
    void ImpostoCaselle();

    QString sezione_;
};

} // namespace screens
