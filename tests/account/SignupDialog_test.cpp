/*
 * Checks SignupDialog in two layers: its static helpers (email and password rules, the brightening
 * of a picture) are called directly, and a fixture then shows a real dialog over a parent window
 * and drives it by clicks and typed text. The fixture's callbacks only record what reaches them,
 * so each test can assert how often submission and the way back to login fire. Alerts raised by a
 * Sign Up press are gathered and closed with dismissAlerts, which returns them in the order shown.
 * This lets the tests compare both the alert messages and the outline colour left on each editor.
 */
#include "account/SignupDialog.h"
#include "support/MessagePump.h"
#include "support/UiDriving.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::click;
using testsupport::dismissAlerts;
using testsupport::ShownAlert;

// The exact alert messages the dialog's checks must produce; each one is expected under the title
// "Signup Error".
const juce::String fullNameMissing = "Please enter your full name.";
const juce::String emailMissing = "Please enter your email address.";
const juce::String emailInvalid = "Please enter a valid email address.";
const juce::String passwordMissing = "Please enter a password.";
const juce::String passwordTooShort = "Password must be at least 8 characters long.";
const juce::String passwordTooWeak =
    "Password must contain at least one lowercase letter, one uppercase letter, and one number.";
const juce::String passwordsDiffer = "Passwords do not match.";

// After a Sign Up press, every failing editor must carry errorOutline and every other editor
// checkedOutline, so both colours are asserted for all four fields.
const juce::Colour errorOutline{0xFFFF0000};
const juce::Colour checkedOutline{0x40FFFFFF};

// The cases pin down the accepted shape: something before the first "@", then a dot later on that
// is neither right after the "@" nor the last character.
TEST(SignupChecks, EmailAddressShapes)
{
    const struct
    {
        const char* address;
        bool valid;
    } cases[] = {
        {"ann@example.com", true},
        {"a@b.c", true},
        {"first.last@mail.example.org", true},
        {"ann@b@c.de", true}, // a second "@" after the first is fine when the dot is
        {"@example.com", false},
        {"ann.example.com", false},
        {"ann@.example", false},
        {"ann@examplecom.", false},
        {"ann@example", false},
        {"", false},
    };

    // Streaming the address into the failure message names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(SignupDialog::isValidEmailAddress(c.address), c.valid) << c.address;
}

// Length is judged before character classes: "aB1cdef" has all three classes but seven characters
// and gets the length message, while "abcdef12" has eight and gets the weakness message.
TEST(SignupChecks, PasswordRules)
{
    const struct
    {
        const char* password;
        // Points at the expected message, or is null when the password must pass.
        const juce::String* error; // null: accepted
    } cases[] = {
        {"abcDEF12", nullptr},          {"Passw0rd with blanks & signs!", nullptr},
        {"abcdef12", &passwordTooWeak}, // no uppercase letter
        {"ABCDEF12", &passwordTooWeak}, // no lowercase letter
        {"abcDEFgh", &passwordTooWeak}, // no digit
        {"aB1cdef", &passwordTooShort}, // seven characters, every class present
        {"a", &passwordTooShort},
    };

    for (const auto& c : cases)
    {
        // Seeded with a marker so the test can prove that an accepted password leaves the error
        // argument untouched.
        juce::String error = "untouched";
        const bool accepted = SignupDialog::validatePassword(juce::CharPointer_UTF8(c.password), error);
        EXPECT_EQ(accepted, c.error == nullptr) << c.password;
        EXPECT_EQ(error, c.error == nullptr ? juce::String("untouched") : *c.error) << c.password;
    }
}

// The expected brightness values fit brightness times 1.4, capped at 1: 0.5 gives 0.7, 0.4 gives
// 0.56, and 0.9 would give 1.26 and is held at 1.0.
TEST(SignupChecks, BrighteningRaisesBrightnessOnlyAndKeepsAlpha)
{
    // The last argument clears the image, so any pixel that is not set stays fully transparent.
    juce::Image picture(juce::Image::ARGB, 4, 1, true);
    const juce::Colour dark = juce::Colour(0.75f, 0.8f, 0.5f, (juce::uint8) 255);
    const juce::Colour bright = juce::Colour(0.2f, 0.5f, 0.9f, (juce::uint8) 255);
    const juce::Colour halfTransparent = juce::Colour(0.5f, 1.0f, 0.4f, (juce::uint8) 128);
    picture.setPixelAt(0, 0, dark);
    picture.setPixelAt(1, 0, bright);
    picture.setPixelAt(2, 0, halfTransparent);
    // pixel 3 stays fully transparent

    const auto result = SignupDialog::brighten(picture);
    // The result must keep the source's size.
    ASSERT_EQ(result.getBounds(), picture.getBounds());

    const struct
    {
        int x;
        float brightness;
        int alpha;
    } expected[] = {{0, 0.7f, 255}, {1, 1.0f, 255}, {2, 0.56f, 128}, {3, 0.0f, 0}};

    for (const auto& e : expected)
    {
        const auto before = picture.getPixelAt(e.x, 0);
        const auto after = result.getPixelAt(e.x, 0);
        // Brightness is allowed a 0.02 margin because it comes back through 8-bit channels.
        EXPECT_NEAR(after.getBrightness(), e.brightness, 0.02f) << e.x;
        EXPECT_NEAR(after.getAlpha(), e.alpha, 1) << e.x;
        // A fully transparent pixel has no meaningful hue or saturation, so those are compared
        // only for visible pixels.
        if (e.alpha > 0)
        {
            EXPECT_NEAR(after.getHue(), before.getHue(), 0.01f) << e.x;
            EXPECT_NEAR(after.getSaturation(), before.getSaturation(), 0.02f) << e.x;
        }
    }
    // brighten must return a new image and leave its input as it was.
    EXPECT_EQ(picture.getPixelAt(0, 0), dark) << "the picture itself is left as it was";
}

TEST(SignupChecks, CompiledInPictureIsTheRightSizeWithAlpha)
{
    // A dialog built directly, without show, must already hold the decoded picture and its
    // brightened copy.
    const SignupDialog dialog;
    const auto& picture = dialog.backgroundImage;
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.getWidth(), 1064);
    EXPECT_EQ(picture.getHeight(), 784);
    EXPECT_TRUE(picture.hasAlphaChannel());
    // The corner pixel being fully transparent shows that the alpha channel survived decoding.
    EXPECT_EQ(picture.getPixelAt(0, 0).getAlpha(), 0) << "rounded corners are transparent";
    EXPECT_TRUE(dialog.brightenedBackground.isValid());
}

// A real press and release of the left mouse button on the middle of `target`, through its window.
void pressWithMouse(juce::Component& target)
{
    // getPeer is null for a component that is not on the desktop; the ASSERT then ends this helper
    // early.
    auto* peer = target.getPeer();
    ASSERT_NE(peer, nullptr);
    // handleMouseEvent takes positions in the peer's own component, so the target's centre is
    // converted into that space.
    const auto position =
        peer->getComponent().getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position,
                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, now);
    // The release follows 20 ms later with no buttons held, which completes a click.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, now + 20);
    // Pumping lets handlers that run asynchronously after the click take effect before the caller
    // checks.
    testsupport::pumpMessages(30);
}

// A dialog shown over an 800 x 720 window, with callbacks that count their calls.
class SignupDialogTest : public ::testing::Test
{
protected:
    // One call of the submit callback, exactly as received.
    struct Submitted
    {
        juce::String fullName, email, password;
    };

    // The parent is put on the desktop so its children have a peer, which pressWithMouse needs.
    SignupDialogTest()
    {
        parent.setSize(800, 720);
        parent.addToDesktop(0);
        parent.setVisible(true);
        // show places the dialog inside parent and hands back ownership; the two lambdas record
        // submissions and count login requests.
        dialog = SignupDialog::show(
            &parent,
            [this](const juce::String& fullName, const juce::String& email, const juce::String& password) {
                submissions.push_back({fullName, email, password});
            },
            [this] { ++loginCalls; });
    }

    // Open alerts are closed before the dialog is destroyed, and pumping afterwards lets deferred
    // work from the destruction finish.
    ~SignupDialogTest() override
    {
        dismissAlerts();
        dialog.reset();
        testsupport::pumpMessages(10);
    }

    // Sets the texts directly, so no typing events are involved.
    void fill(const juce::String& fullName, const juce::String& email, const juce::String& password,
              const juce::String& confirmation)
    {
        dialog->fullNameEditor.setText(fullName);
        dialog->emailEditor.setText(email);
        dialog->passwordEditor.setText(password);
        dialog->confirmPasswordEditor.setText(confirmation);
    }

    // Reads the outline colour that the dialog has set on the editor.
    juce::Colour outlineOf(juce::TextEditor& editor) const
    {
        return editor.findColour(juce::TextEditor::outlineColourId);
    }

    juce::Component parent;
    std::unique_ptr<SignupDialog> dialog;
    std::vector<Submitted> submissions;
    int loginCalls = 0;
};

TEST_F(SignupDialogTest, OpensOverTheWindowWithTheFormInTheRightColumn)
{
    EXPECT_EQ(dialog->getParentComponent(), &parent);
    EXPECT_TRUE(dialog->isVisible());
    // Centred in the 800 x 720 parent: (800 - 760) / 2 = 20 and (720 - 480) / 2 = 120.
    EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>(20, 120, 760, 480));
    // Dialog-local coordinates; the form spans x 435 to 739.
    EXPECT_EQ(dialog->formArea, juce::Rectangle<int>(435, 0, 304, 480));

    // Each label is 20 high with its editor 2 below (55 + 22 = 77), and the next label sits 15
    // below the editor (77 + 32 + 15 = 124). The confirmation row splits as 239 + 5 gap + 60 =
    // 304, so Show starts at 679. Sign Up sits 30 below that row (284 + 32 + 30 = 346).
    const struct
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } expected[] = {
        {&dialog->closeButton, {715, 15, 30, 30}},
        {&dialog->fullNameLabel, {435, 55, 304, 20}},
        {&dialog->fullNameEditor, {435, 77, 304, 32}},
        {&dialog->emailLabel, {435, 124, 304, 20}},
        {&dialog->emailEditor, {435, 146, 304, 32}},
        {&dialog->passwordLabel, {435, 193, 304, 20}},
        {&dialog->passwordEditor, {435, 215, 304, 32}},
        {&dialog->confirmPasswordLabel, {435, 262, 304, 20}},
        {&dialog->confirmPasswordEditor, {435, 284, 239, 32}},
        {&dialog->showPasswordButton, {679, 284, 60, 32}},
        {&dialog->signUpButton, {435, 346, 304, 36}},
        {&dialog->alreadyHaveAccountLabel, {435, 397, 304, 20}},
        {&dialog->loginLinkButton, {435, 417, 304, 20}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.component->getBounds(), e.bounds) << e.component->getName() << " " << e.bounds.toString();

    // Both password fields start masked with '*'.
    EXPECT_EQ(dialog->passwordEditor.getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ(dialog->confirmPasswordEditor.getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ(dialog->showPasswordButton.getButtonText(), "Show");
}

// All checks run on each press and report in field order (name, email, password), so "name missing
// and mismatch" yields two alerts. An empty password skips the comparison with the confirmation,
// so a differing confirmation adds nothing then. A mismatch marks both password fields, and the
// comparison is case-sensitive.
TEST_F(SignupDialogTest, EachFailingCheckShowsItsOwnAlertAndMarksItsFields)
{
    // Passes every password rule.
    const juce::String good = "abcDEF12";
    const struct
    {
        const char* name;
        juce::String fullName, email, password, confirmation;
        std::vector<juce::String> alerts;
        std::vector<juce::TextEditor*> red;
    } cases[] = {
        {"all empty",
         "",
         "",
         "",
         "",
         {fullNameMissing, emailMissing, passwordMissing},
         {&dialog->fullNameEditor, &dialog->emailEditor, &dialog->passwordEditor}},
        {"invalid address", "Ann", "ann@example", good, good, {emailInvalid}, {&dialog->emailEditor}},
        {"short password",
         "Ann",
         "ann@example.com",
         "aB1",
         "aB1",
         {passwordTooShort},
         {&dialog->passwordEditor}},
        {"weak password",
         "Ann",
         "ann@example.com",
         "abcdefgh1",
         "abcdefgh1",
         {passwordTooWeak},
         {&dialog->passwordEditor}},
        {"confirmation differs in case only",
         "Ann",
         "ann@example.com",
         good,
         "ABCdef12",
         {passwordsDiffer},
         {&dialog->passwordEditor, &dialog->confirmPasswordEditor}},
        {"empty password stops before the confirmation",
         "",
         "bad",
         "",
         "different",
         {fullNameMissing, emailInvalid, passwordMissing},
         {&dialog->fullNameEditor, &dialog->emailEditor, &dialog->passwordEditor}},
        {"name missing and mismatch",
         "",
         "ann@example.com",
         good,
         "abcDEF13",
         {fullNameMissing, passwordsDiffer},
         {&dialog->fullNameEditor, &dialog->passwordEditor, &dialog->confirmPasswordEditor}},
    };

    // The same dialog serves every case, so each case also shows that outlines left by the
    // previous one are reset.
    for (const auto& c : cases)
    {
        fill(c.fullName, c.email, c.password, c.confirmation);
        click(dialog->signUpButton);

        std::vector<ShownAlert> expectedAlerts;
        for (const auto& message : c.alerts)
            expectedAlerts.push_back({"Signup Error", message});
        const auto shown = dismissAlerts();
        EXPECT_EQ(shown.size(), expectedAlerts.size()) << c.name;
        // Vector equality also checks that the alerts came in the expected order.
        EXPECT_TRUE(shown == expectedAlerts) << c.name;

        for (auto* editor : {&dialog->fullNameEditor, &dialog->emailEditor, &dialog->passwordEditor,
                             &dialog->confirmPasswordEditor})
        {
            // An editor missing from the case's list must show checkedOutline.
            const bool shouldBeRed = std::find(c.red.begin(), c.red.end(), editor) != c.red.end();
            EXPECT_EQ(outlineOf(*editor), shouldBeRed ? errorOutline : checkedOutline)
                << c.name << ": " << editor->getTextToShowWhenEmpty();
        }

        EXPECT_TRUE(submissions.empty()) << c.name;
        EXPECT_EQ(dialog->getParentComponent(), &parent) << c.name << ": input problems never close it";
        EXPECT_TRUE(dialog->signUpButton.isEnabled()) << c.name;
    }
}

TEST_F(SignupDialogTest, AcceptedInputIsHandedOverOnceAsTypedAndTheDialogLeaves)
{
    // Blanks count as filled in and nothing is trimmed.
    const juce::String fullName = juce::CharPointer_UTF8("  Zoë \"Q\" O\\Brien ");
    const juce::String password = juce::CharPointer_UTF8("Pä\"ss\\w0rd");
    fill(fullName, "zoe@example.com", password, password);

    click(dialog->signUpButton);

    EXPECT_TRUE(dismissAlerts().empty());
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].fullName, fullName);
    EXPECT_EQ(submissions[0].email, "zoe@example.com");
    EXPECT_EQ(submissions[0].password, password);

    // After submitting, the dialog leaves its parent but is still owned by the fixture, with Sign
    // Up disabled and relabelled.
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
    EXPECT_FALSE(dialog->signUpButton.isEnabled());
    EXPECT_EQ(dialog->signUpButton.getButtonText(), "Creating account...");

    // The dialog holds no callback any more: nothing fires a second time, "Login" included.
    dialog->signUpButton.setEnabled(true);
    // Re-enabling the button shows that the callbacks are gone, not merely that the button was
    // disabled.
    click(dialog->signUpButton);
    click(dialog->loginLinkButton);
    EXPECT_EQ(submissions.size(), 1u);
    EXPECT_EQ(loginCalls, 0);
}

// Each way out is tried on a fresh dialog filled with valid input, so a Sign Up that still held
// its callback would record a submission.
TEST_F(SignupDialogTest, EveryWayBackToTheLoginFormBehavesAlikeAndFiresOnce)
{
    const struct
    {
        const char* name;
        std::function<void(SignupDialog&)> leave;
    } ways[] = {
        {"X", [](SignupDialog& d) { click(d.closeButton); }},
        {"Login", [](SignupDialog& d) { click(d.loginLinkButton); }},
        {"label press", [](SignupDialog& d) { pressWithMouse(d.alreadyHaveAccountLabel); }},
    };

    for (const auto& way : ways)
    {
        loginCalls = 0;
        // Assigning replaces, and so destroys, the dialog from the fixture or from the previous
        // way; its submit callback pushes an empty entry, so any submission shows up.
        dialog = SignupDialog::show(
            &parent,
            [this](const juce::String&, const juce::String&, const juce::String&)
            { submissions.push_back({}); },
            [this] { ++loginCalls; });
        fill("Ann", "ann@example.com", "abcDEF12", "abcDEF12");

        // The label is no button, so it is reached through real mouse events on its window.
        way.leave(*dialog);
        EXPECT_EQ(loginCalls, 1) << way.name;
        EXPECT_EQ(dialog->getParentComponent(), nullptr) << way.name;

        // A second way out, and "Sign Up", find no callback left.
        click(dialog->closeButton);
        click(dialog->loginLinkButton);
        click(dialog->signUpButton);
        EXPECT_EQ(loginCalls, 1) << way.name;
        EXPECT_TRUE(submissions.empty()) << way.name;
    }
}

// One button toggles both password fields together, and its text follows the state.
TEST_F(SignupDialogTest, ShowRevealsBothPasswordFieldsAndHideMasksThemAgain)
{
    click(dialog->showPasswordButton);
    // A password character of 0 means the text is shown as typed.
    EXPECT_EQ(dialog->passwordEditor.getPasswordCharacter(), (juce::juce_wchar) 0);
    EXPECT_EQ(dialog->confirmPasswordEditor.getPasswordCharacter(), (juce::juce_wchar) 0);
    EXPECT_EQ(dialog->showPasswordButton.getButtonText(), "Hide");

    click(dialog->showPasswordButton);
    EXPECT_EQ(dialog->passwordEditor.getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ(dialog->confirmPasswordEditor.getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ(dialog->showPasswordButton.getButtonText(), "Show");
}
} // namespace
