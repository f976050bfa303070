/*
 * Steps through the setup wizard's pages in enum order and sets the bar buttons when a page is
 * entered. nextPage and previousPage only compute a page. enter and finish are what change m_page,
 * so a caller asks for the page and then enters it.
 */
#include "wizard_model.h"

namespace setup {

Page WizardModel::nextPage() const {
    if (m_page == Page::Finish || m_page == Page::Doing) return Page::Finish;
    Page next = static_cast<Page>(static_cast<int>(m_page) + 1);
    // The skips depend on the enum order. For example, from What with no VST chosen, What + 1 is
    // Vst, which becomes Where.
    if (next == Page::License && !m_hasLicence) next = Page::What;
    if (next == Page::Vst && !m_vstChosen) next = Page::Where;
    return next;
}

Page WizardModel::previousPage() const {
    if (m_page == Page::Welcome || m_page == Page::Doing || m_page == Page::Finish) return m_page;
    Page previous = static_cast<Page>(static_cast<int>(m_page) - 1);
    if (previous == Page::Vst && !m_vstChosen) previous = Page::What;
    // Going back from What with no licence text gives What - 1 = License, which becomes Welcome.
    if (previous == Page::License && !m_hasLicence) previous = Page::Welcome;
    return previous;
}

void WizardModel::enter(Page page) {
    m_page = page;
    switch (page) {
    case Page::Welcome:
        m_buttons.no = m_buttons.back = m_buttons.yes = m_buttons.exit = false;
        m_buttons.next = true;
        break;
    case Page::License:
        m_buttons.no = m_buttons.yes = true;
        m_buttons.back = m_buttons.next = m_buttons.exit = false;
        break;
    case Page::What:
        m_buttons.back = m_buttons.next = true;
        m_buttons.no = m_buttons.yes = m_buttons.exit = false;
        break;
    // These pages leave every flag as the page before set it, including cancel.
    case Page::Vst:
    case Page::Where:
    case Page::Ready:
        break;
    case Page::Doing:
        m_buttons.no = m_buttons.back = m_buttons.yes = m_buttons.next = m_buttons.exit = false;
        break;
    case Page::Finish:
        finish();
        break;
    }
}

void WizardModel::finish() {
    m_page = Page::Finish;
    // Only this path clears cancel. Every other page keeps the value cancel had before.
    m_buttons.no = m_buttons.back = m_buttons.yes = m_buttons.next = m_buttons.cancel = false;
    m_buttons.exit = true;
}

} // namespace setup
