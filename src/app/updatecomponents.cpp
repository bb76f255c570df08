/*
 * Creates the update component and its wizard as children of the form and wires them together: the
 * wizard drives WebUpdate1, starts by itself and centres on the main form. The prompts belong to
 * this object, which lends them to the component.
 */
#include "updatecomponents.h"

#include "billboard.h"
#include "webupdate.h"
#include "webupdatewizard.h"
#include "windowprompts.h"

#include <QWidget>

UpdateComponents::UpdateComponents(QWidget *form)
    : WebUpdate1(new TWebUpdate(form)), WebUpdateWizard1(new TWebUpdateWizard(form)),
      m_prompts(std::make_unique<WindowPrompts>())
{
    WebUpdate1->setObjectName(QStringLiteral("WebUpdate1"));
    WebUpdate1->applyOrvexSettings();
    WebUpdate1->setPrompts(m_prompts.get());
    WebUpdateWizard1->setObjectName(QStringLiteral("WebUpdateWizard1"));
    WebUpdateWizard1->WebUpdate = WebUpdate1;
    WebUpdateWizard1->AutoStart = true;
    WebUpdateWizard1->Caption = QStringLiteral("Check for Updates");
    WebUpdateWizard1->Position = TWebUpdateWizard::poMainFormCenter;
    WebUpdateWizard1->setBillBoard(drawUpdateBillboard());
}

UpdateComponents::~UpdateComponents() = default;
