/*
 * Builds a page's dialog frame and control rows from a static EditorLayout, optionally with a
 * meter column. When the column is added, every own panel and row shifts right by
 * kMeterColumnWidth and the meter occupies the freed left strip. The frame is a variable-size
 * tagDlgInfo followed by its panels, stored in a vector of unsigned long long. Help-popup rules
 * expand into a list of control id and topic pairs closed by a zero entry.
 */
#include "editor_layout.h"

#include <cstring>

const wchar_t kMeterTitleInput[] = L"Input";
const wchar_t kMeterTitleOutput[] = L"Output";

const DlgPanel kMeterPanel = {{35, 4, 94, 257}, kMeterTitleInput};

const ControlLayout kMeterRows[3] = {
    {IDC_METER, ZEPHCTRL_VUMETER, L"", 37, 25, 93, 232},
    {IDC_METER_RESET, ZEPHCTRL_BUTTON, L"", 37, 232, 65, 256},
    {IDC_METER_SOURCE, ZEPHCTRL_BUTTON, L"", 65, 232, 93, 256},
};

void PageLayout::build(const EditorLayout& layout, bool meterColumn, const wchar_t* registryName) {
    const int ownPanels = layout.panels && layout.panelCount > 0 ? layout.panelCount : 0;
    const int panelCount = ownPanels + (meterColumn ? 1 : 0);
    const size_t bytes = DlgInfoBytes(panelCount);
    // Rounds up to whole words (20 bytes become 3 words) and zero-fills, so fields not set below
    // stay 0.
    m_frame.assign((bytes + sizeof(unsigned long long) - 1) / sizeof(unsigned long long), 0);

    tagDlgInfo* info = frame();
    info->skin = layout.frame->skin;
    info->panelCount = panelCount;
    info->clientRect = layout.frame->clientRect;
    info->mouseState = DMS_NONE;
    info->barButtons = layout.frame->barButtons;
    info->options = layout.frame->options;
    info->abSlot = 0;
    // At most size-1 characters are copied, so the zeroed tail terminates the name; characters
    // from 0x80 up become '_'.
    for (size_t i = 0; registryName && registryName[i] && i + 1 < sizeof(info->registryName); ++i)
        info->registryName[i] = static_cast<char>(registryName[i] < 0x80 ? registryName[i] : '_');

    DlgPanel* panels = DlgInfoPanels(info);
    for (int i = 0; i < ownPanels; ++i)
        panels[i] = layout.panels[i];

    // Null rows or a count of 0 or below give an empty row list.
    m_rows.assign(layout.rows, layout.rows + (layout.rows && layout.rowCount > 0 ? layout.rowCount : 0));

    if (!meterColumn) return;
    info->clientRect.right += kMeterColumnWidth;
    for (int i = 0; i < ownPanels; ++i)
        OffsetRect(&panels[i].rect, kMeterColumnWidth, 0);
    for (ControlLayout& r : m_rows) {
        r.left += kMeterColumnWidth;
        r.right += kMeterColumnWidth;
    }
    // The meter panel fills the extra slot counted in panelCount, after the page's own panels.
    panels[ownPanels] = kMeterPanel;
    m_rows.insert(m_rows.end(), kMeterRows, kMeterRows + 3);
}

void PageLayout::clear() {
    std::vector<unsigned long long>().swap(m_frame);
    std::vector<ControlLayout>().swap(m_rows);
}

const ControlLayout* PageLayout::row(int id) const {
    for (const ControlLayout& r : m_rows)
        if (r.id == id) return &r;
    return nullptr;
}

std::vector<HelpPopup> HelpPopupsOf(const HelpPopupRule& rule, int helpBase) {
    std::vector<HelpPopup> popups;
    if (rule.rows) {
        // A row whose first control id is 0 gets no popup but still uses its topic number, so
        // topic i stays with row i.
        for (int i = 0; i < rule.rowCount; ++i)
            if (const int id = rule.rows[i].controlId[0])
                popups.push_back({id, helpBase + rule.firstTopic + i});
    } else {
        for (int i = 0; i < rule.controlCount; ++i)
            popups.push_back({rule.firstControl + i, helpBase + rule.firstTopic + i});
    }
    popups.push_back({0, 0});
    return popups;
}
