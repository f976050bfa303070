// Page order and bar buttons of the setup wizard, apart from its windows.
#pragma once

namespace setup {

enum class Page { Welcome, License, What, Vst, Where, Ready, Doing, Finish };
constexpr int kPageCount = 8;

struct BarButtons {
    bool no = false;
    bool back = false;
    bool yes = false;
    bool next = true;
    bool exit = false;
    bool cancel = true;
};

class WizardModel {
public:
    WizardModel(bool hasLicence, bool vstChosen) : m_hasLicence(hasLicence), m_vstChosen(vstChosen) {}

    Page page() const { return m_page; }
    const BarButtons& buttons() const { return m_buttons; }
    void setVstChosen(bool chosen) { m_vstChosen = chosen; }

    // The page after the current one, skipping the licence page without licence text and the
    // VST page without the VST plug-ins; the page itself at the finish page.
    Page nextPage() const;
    Page previousPage() const;

    // Goes to `page` and sets the bar buttons for it (the VST, destination and ready pages keep
    // what the page before left).
    void enter(Page page);
    // After the run: the finish page, with only the close button.
    void finish();

private:
    bool m_hasLicence;
    bool m_vstChosen;
    Page m_page = Page::Welcome;
    BarButtons m_buttons;
};

} // namespace setup
