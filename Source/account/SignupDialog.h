#pragma once

#include "ui/CloseButtonLookAndFeel.h"
#include "ui/InWindowDialog.h"
#include "ui/MainComponent.h"
#include "ui/OpaqueTextEditor.h"
#include "ui/PillButtonLookAndFeel.h"
#include "ui/PillShapedTextEditorLookAndFeel.h"
#include "ui/ShowPasswordButtonLookAndFeel.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The in-window panel in which a signed-out user creates an account. It checks the input itself and
// hands full name, e-mail and password to its owner; it never talks to the server.
//
// Each callback runs at most once, posted to the message thread: the dialog moves it out before
// posting, and removes itself from its parent (the owner deletes it).
class SignupDialog : public InWindowDialog
{
public:
    using SignupCallback = std::function<void(const juce::String& fullName, const juce::String& email,
                                              const juce::String& password)>;
    using LoginCallback = std::function<void()>;

    SignupDialog();
    ~SignupDialog() override;

    // Creates the dialog over `parent` (width - 40, two thirds of its height, centred), on top and
    // focused. The caller keeps the returned dialog.
    static std::unique_ptr<SignupDialog> show(juce::Component* parent, SignupCallback onSignup,
                                              LoginCallback onLogin);

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The checks of the form, usable on their own.
    static bool isValidEmailAddress(const juce::String& address);
    // False with the message for the user in `errorText` (untouched on success).
    static bool validatePassword(const juce::String& password, juce::String& errorText);
    // Every pixel's brightness times 1.4 (at most 1), hue, saturation and alpha kept.
    static juce::Image brighten(const juce::Image& picture);

    OpaqueTextEditor emailEditor{juce::String(), 0};
    OpaqueTextEditor passwordEditor{"passwordField", '*'};
    OpaqueTextEditor fullNameEditor{juce::String(), 0};
    OpaqueTextEditor confirmPasswordEditor{"confirmPasswordField", '*'};
    juce::TextButton showPasswordButton{"Show"};
    juce::TextButton signUpButton{"Sign Up"};
    juce::TextButton closeButton{"X"};
    juce::Label alreadyHaveAccountLabel{{}, "Already have an account?"};
    juce::TextButton loginLinkButton{"Login"};
    juce::Label fullNameLabel{{}, "Full Name"}, emailLabel{{}, "Email"}, passwordLabel{{}, "Password"},
        confirmPasswordLabel{{}, "Confirm Password"};

    const juce::Image backgroundImage;
    const juce::Image brightenedBackground;
    juce::Rectangle<int> formArea;

private:
    void handleSignupClicked();
    void showValidationError(const juce::String& message);
    void togglePasswordVisibility();
    void leaveForLogin();

    PillShapedTextEditorLookAndFeel editorLookAndFeel;
    CloseButtonLookAndFeel closeButtonLookAndFeel;
    ShowPasswordButtonLookAndFeel showPasswordLookAndFeel;
    SignUpButtonLookAndFeel signUpButtonLookAndFeel;
    std::unique_ptr<MainComponent::SignupLinkLookAndFeel> linkLookAndFeel;

    SignupCallback onSignup;
    LoginCallback onLogin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SignupDialog)
};
