#pragma once

// litehtml's document container for the player's web pages: fonts from
// WebFonts, drawing into a WebCanvas, pictures from a table the page fills
// as they arrive, and the link a tap landed on. Private to Platform/web.

#include "Platform/web/WebCanvas.h"
#include "Platform/web/WebFonts.h"

#include <litehtml/litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

struct WebPicture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first; empty while not (or never) loaded
};

class WebDocumentContainer : public litehtml::document_container
{
public:
    // scale: pixels per CSS pixel.
    WebDocumentContainer(int width, int height, float scale);
    virtual ~WebDocumentContainer();

    void SetViewport(int width, int height, float scale);
    void SetBaseURL(const std::string& url) { m_BaseURL = url; }
    const std::string& GetBaseURL() const { return m_BaseURL; }
    // An address of the page resolved against its base.
    std::string Resolve(const std::string& reference) const;

    // Asked for once per resolved address of a picture the page shows.
    std::function<void(const std::string& url)> onImageWanted;
    std::map<std::string, WebPicture> pictures;
    // The link the last click landed on (resolved), "" for none.
    std::string clickedLink;
    std::string title;
    // Where drawing goes during document::draw, and the area it may touch.
    WebCanvas* canvas = nullptr;
    WebRect area;

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

    // The default styles of HTML's elements.
    static const char kMasterStyleSheet[];

private:
    struct FontHandle
    {
        std::unique_ptr<WebFont> font;
        unsigned decoration = 0;
    };
    const WebPicture* FindPicture(const char* src, const char* baseurl) const;
    void ApplyClip();

    int m_Width, m_Height;
    float m_Scale;
    std::string m_BaseURL;
    std::vector<WebRect> m_Clips;
};

} // namespace Mirel
