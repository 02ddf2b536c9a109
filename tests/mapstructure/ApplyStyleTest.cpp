// Applying the current map style to one topic: which entries reach which
// topic kinds, the changed-only application, the character-format masks and
// the document font a style face needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CFontEntry.h"
#include "core/CMapStyle.h"
#include "tests/mapstructure/ThemeScene.h"

namespace {

using ApplyStyleScene = theme_scene::Scene;

// A topic group of the element type whose body is a shape with text, or a
// picture when it has no text.
CGroupObject* AddTopic(ApplyStyleScene& scene, int elementType, bool withText = true) {
  CGroupObject* topic = scene.AddGroup(scene.Root(), elementType, 200, 150, 100, 40);
  // The body is the group's first member, which Read relies on when it takes GetMember(0).
  if (withText)
    scene.AddTextShape(topic, 50, 20, 100, 40, "Topic");
  else
    scene.AddPicture(topic, 50, 20, 100, 40);
  return topic;
}

// What the style can write into a topic's body.
struct Formats {
  int linePattern, lineWeight, lineColor, fillFore, fillPatColor, fillPattern;
  int style, size, font, colour, alignment, background;

  // Comparing every field makes a test fail when an entry it did not expect reaches the body, not
  // just when an expected one is missing.
  bool operator==(const Formats&) const = default;
};

// Reads the first member, and of its text just the first character run and first paragraph. The
// six text fields stay -1 for a body that is no CShapeObject, such as a picture.
Formats Read(CMapObject* topic) {
  CMapObject* body = topic->GetMember(0);
  Formats f{body->m_LinePattern, body->m_LineWeight, body->m_LineColor, body->FillForegnd.GetValue(),
            body->m_FillPatColor, body->m_FillPattern, -1, -1, -1, -1, -1, -1};
  if (auto* shape = dynamic_cast<CShapeObject*>(body)) {
    const CTextBlock& text = *shape->m_TextBlock;
    const CCharRun& run = *text.m_Character[0];
    f.style = run.Style.GetValue();
    f.size = run.Size.GetValue();
    f.font = run.Font.GetValue();
    f.colour = run.Color.GetValue();
    f.alignment = text.m_Paragraf[0]->HAlign.GetValue();
    f.background = text.TextBkgnd.GetValue();
  }
  return f;
}

void Apply(ApplyStyleScene& scene, CMapObject* topic, BOOL force, BOOL withText) {
  scene.Run(topic, [&](CMapOperations& ops) {
    ops.ApplyMapStyleToTopic(topic, force, withText);
    return 0;
  });
}

// Every entry of both kinds given a value no topic has yet, the changed
// marks then lowered.
void SetDistinctStyle(CMapStyle& style) {
  style.topic_line_style.Assign(4);
  style.topic_line_width.Assign(9);
  // The colour entries carry a bit above the low byte, and the tests expect just that byte in the
  // body: 0x134 arrives as 0x34, 0x105 as 5 and 0x233 as 0x33.
  style.topic_line_color.Assign(0x134);
  style.topic_fill_fore.Assign(0x105);
  style.topic_fill_back.Assign(9);
  style.topic_fill_pattern.Assign(2);
  style.topic_bold.Assign(1);
  style.topic_italic.Assign(1);
  style.topic_strikeout.Assign(1);
  style.topic_font_size.Assign(20);
  style.topic_font_name.Assign("Courier New");
  style.topic_text_fore.Assign(6);
  style.topic_alignment.Assign(3);
  // A text background arrives one higher than its entry, 11 as 12 and 4 as 5, and it is written as
  // a colour because the transparent switch below is 0.
  style.topic_text_back.Assign(11);
  style.topic_text_transparent.Assign(0);
  style.sub_line_style.Assign(3);
  style.sub_line_width.Assign(7);
  style.sub_line_color.Assign(0x233);
  style.sub_bold.Assign(1);
  style.sub_underline.Assign(1);
  style.sub_font_size.Assign(16);
  style.sub_font_name.Assign("Times New Roman");
  style.sub_text_fore.Assign(3);
  style.sub_alignment.Assign(2);
  style.sub_text_back.Assign(4);
  style.sub_text_transparent.Assign(0);
  // Has to come last: a mark still raised by an assignment above would let the changed-only runs
  // write, where the tests expect no change.
  style.ClearFlags();
}

TEST(ApplyMapStyle, EachTopicKindTakesItsOwnEntries) {
  struct Kind {
    int elementType;
    bool lines, fill;
  };
  // Types 2 and 17 take the sub entries and no fill, 3 and 12 take the topic entries with fill,
  // and 4 and 1 take nothing even when forced.
  const Kind kinds[] = {{2, true, false}, {17, true, false}, {3, true, true}, {12, true, true},
                        {4, false, false}, {1, false, false}};
  for (const Kind& kind : kinds) {
    for (BOOL force : {TRUE, FALSE}) {
      for (BOOL withText : {TRUE, FALSE}) {
        SCOPED_TRACE("element type " + std::to_string(kind.elementType) + (force ? " forced" : " changed only") +
                     (withText ? " with text" : ""));
        // A new scene for each combination, so that the font table is back to its single entry and
        // the body to its initial formats.
        ApplyStyleScene scene;
        CGroupObject* topic = AddTopic(scene, kind.elementType);
        SetDistinctStyle(scene.Drawing().GetMapStyle());
        // Starting from the body as it stands means that whatever is not overwritten below must
        // come through the application unchanged.
        Formats expected = Read(topic);
        // Also true for types 4 and 1, which is harmless because sub is read just where lines is
        // set.
        const bool sub = !kind.fill;
        // No changed mark is raised: only a forced application writes.
        if (force && kind.lines) {
          expected.linePattern = sub ? 3 : 4;
          expected.lineWeight = sub ? 7 : 9;
          expected.lineColor = sub ? 0x33 : 0x34;
          if (kind.fill) {
            expected.fillFore = 5;
            expected.fillPatColor = 9;
            expected.fillPattern = 2;
          }
          if (withText) {
            // Bold and underline give 1 + 4 = 5 for a sub-topic; bold, italic and strikeout give 1
            // + 2 + 8 = 11 for the others.
            expected.style = sub ? 1 | 4 : 1 | 2 | 8;
            expected.size = sub ? 16 : 20;
            // Index 0 is the entry the table starts with, so the face added for the style lands at
            // index 1.
            expected.font = 1;
            expected.colour = sub ? 3 : 6;
            expected.alignment = sub ? 2 : 3;
            expected.background = sub ? 5 : 12;
          }
        }

        Apply(scene, topic, force, withText);

        EXPECT_EQ(Read(topic), expected);
        const bool fontAdded = expected.font == 1;
        // Runs without text, unforced runs and kinds that take nothing must not leave an unused
        // face in the table.
        ASSERT_EQ(scene.Drawing().GetFontTable().GetCount(), fontAdded ? 2 : 1);
        if (fontAdded)
          EXPECT_TRUE(scene.Drawing().GetFontTable().GetAt(1)->HasFaceName(sub ? "Times New Roman" : "Courier New"));
      }
    }
  }
}

TEST(ApplyMapStyle, ChangedOnlyWritesTheFlaggedEntries) {
  ApplyStyleScene scene;
  CGroupObject* topic = AddTopic(scene, 2);
  CMapStyle& style = scene.Drawing().GetMapStyle();
  style.ClearFlags();
  // The one entry flagged, since the marks were cleared just before. The face name keeps its
  // value, yet the font has to be looked up again.
  style.sub_code_page.Assign(204);
  const Formats before = Read(topic);

  Apply(scene, topic, FALSE, TRUE);

  // The sub-topic face again, now in the new character set.
  Formats expected = before;
  expected.font = 1;
  EXPECT_EQ(Read(topic), expected);
  const CFontEntry* added = scene.Drawing().GetFontTable().GetAt(1);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->HasFaceName("Arial"));
  EXPECT_EQ(added->m_Charset, 204);
}

TEST(ApplyMapStyle, LongFaceIsAddedOnce) {
  ApplyStyleScene scene;
  CGroupObject* first = AddTopic(scene, 3);
  CGroupObject* second = AddTopic(scene, 3);
  // The name has 42 characters. If the lookup compared it in full with a shortened entry, the
  // second topic would miss the first one's font and add a third entry.
  scene.Drawing().GetMapStyle().topic_font_name.Assign("A face name longer than a font table keeps");

  Apply(scene, first, TRUE, TRUE);
  Apply(scene, second, TRUE, TRUE);

  EXPECT_EQ(scene.Drawing().GetFontTable().GetCount(), 2);
  EXPECT_EQ(Read(first).font, 1);
  EXPECT_EQ(Read(second).font, 1);
}

TEST(ApplyMapStyle, TransparencySwitchDecidesTheBackground) {
  for (int transparent : {0, 1}) {
    SCOPED_TRACE(transparent);
    ApplyStyleScene scene;
    CGroupObject* topic = AddTopic(scene, 3);
    // 7 differs from both results, 0 and 21, so a background that was not written shows up.
    static_cast<CShapeObject*>(topic->GetMember(0))->m_TextBlock->TextBkgnd.SetValue(7);
    CMapStyle& style = scene.Drawing().GetMapStyle();
    style.topic_text_back.Assign(20);
    // The opposite value goes in first, so the assignment after ClearFlags is a real change. That
    // leaves the switch as the one flagged entry; the colour's own mark is down, yet with the
    // switch at 0 the background must become 20 + 1 = 21.
    style.topic_text_transparent.Assign(1 - transparent);
    style.ClearFlags();
    style.topic_text_transparent.Assign(transparent);

    Apply(scene, topic, FALSE, TRUE);

    EXPECT_EQ(Read(topic).background, transparent != 0 ? 0 : 21);
  }
}

TEST(ApplyMapStyle, StyleSwitchesTouchOnlyTheirMaskBits) {
  ApplyStyleScene scene;
  CGroupObject* topic = AddTopic(scene, 3);
  // Italic and underline set in the text.
  static_cast<CShapeObject*>(topic->GetMember(0))->m_TextBlock->m_Character[0]->Style.SetValue(2 | 4);
  CMapStyle& style = scene.Drawing().GetMapStyle();
  // Italic is set and its mark lowered so that assigning 0 below is a change from 1.
  style.topic_italic.Assign(1);
  style.ClearFlags();
  style.topic_bold.Assign(1);
  style.topic_italic.Assign(0);

  // The text starts at 2 + 4 = 6; clearing the mask bits 3 leaves 4, and bold adds 1, which gives
  // 5.
  Apply(scene, topic, FALSE, TRUE);

  // Bold on and italic off by mask 3; underline is not in the mask.
  EXPECT_EQ(Read(topic).style, 1 | 4);
}

TEST(ApplyMapStyle, TopicWithoutTextTakesLineAndFillOnly) {
  ApplyStyleScene scene;
  CGroupObject* topic = AddTopic(scene, 3, false);
  SetDistinctStyle(scene.Drawing().GetMapStyle());

  // Both force and text are asked for, so it is the picture body alone that keeps the text formats
  // out.
  Apply(scene, topic, TRUE, TRUE);

  const Formats f = Read(topic);
  EXPECT_EQ(f.linePattern, 4);
  EXPECT_EQ(f.fillPattern, 2);
  // The text formats never ran: the style's face was not looked up.
  EXPECT_EQ(scene.Drawing().GetFontTable().GetCount(), 1);
}

TEST(ApplyMapStyle, UndoRestoresTheTopic) {
  ApplyStyleScene scene;
  CGroupObject* topic = AddTopic(scene, 3);
  CMapStyle& style = scene.Drawing().GetMapStyle();
  style.topic_line_width.Assign(9);
  style.topic_fill_pattern.Assign(2);
  style.topic_bold.Assign(1);
  style.topic_font_size.Assign(20);
  style.topic_alignment.Assign(3);
  scene.Settle();
  // Taken after the style entries are assigned, so Undo has to take back the topic's formats and
  // leave the style as set.
  const undotrip::Bytes before = scene.Snapshot();

  Apply(scene, topic, TRUE, TRUE);
  // Without a visible change the comparison after Undo would pass even if nothing had been
  // applied.
  ASSERT_NE(scene.Snapshot(), before);

  scene.document->Undo();
  EXPECT_EQ(ApplyStyleScene::FirstDifference(scene.Snapshot(), before), -1);
}

}  // namespace
